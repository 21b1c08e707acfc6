/*
 * Wraps one lazily made platform geocoder in a shared instance and gives every request a
 * completion that re-posts the platform's result to the main queue. The geocoder is held in a
 * unique_ptr. cancel() stops it and drops it, and geocoder() builds a fresh one the next time a
 * request is made.
 */
#include "kit/PBGeocoder.h"

#include <mutex>

#include "platform/core/MainQueue.h"

namespace {
std::mutex& geocoderMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<PBGeocoder>& geocoderSlot() {
    static std::shared_ptr<PBGeocoder> shared;
    return shared;
}
}  // namespace

std::shared_ptr<PBGeocoder> PBGeocoder::sharedGeocoder() {
    std::lock_guard lock(geocoderMutex());
    auto& shared = geocoderSlot();
    if (!shared) shared = std::make_shared<PBGeocoder>();
    return shared;
}

void PBGeocoder::resetSharedForTests() {
    std::lock_guard lock(geocoderMutex());
    geocoderSlot().reset();
}

PBGeocoder::PBGeocoder() : geocoder_(std::make_unique<platform::Geocoder>()) {}

platform::Geocoder& PBGeocoder::geocoder() {
    // The pointer is only null after cancel(); this rebuild is what lets the same instance serve
    // requests again.
    if (!geocoder_) geocoder_ = std::make_unique<platform::Geocoder>();
    return *geocoder_;
}

platform::GeocodeCompletion PBGeocoder::onMainQueue(platform::GeocodeCompletion completion) {
    // The caller's completion is moved into the wrapper; an empty completion makes the wrapper do
    // nothing, so nothing is queued.
    return [completion = std::move(completion)](const auto& placemarks, const auto& error) {
        if (!completion) return;
        // placemarks and error are captured by value, so the queued call does not depend on the
        // platform's arguments outliving this callback.
        platform::MainQueue::async([completion, placemarks, error] { completion(placemarks, error); });
    };
}

void PBGeocoder::reverseGeocode(platform::LocationCoordinate coordinate, platform::GeocodeCompletion completion) {
    geocoder().reverseGeocodeLocation(platform::Location{coordinate}, onMainQueue(std::move(completion)));
}

void PBGeocoder::geocode(const std::string& address, platform::GeocodeCompletion completion) {
    geocoder().geocodeAddressString(address, onMainQueue(std::move(completion)));
}

void PBGeocoder::geocodeRegion(const std::string& address, const std::optional<platform::Region>& region,
                               platform::GeocodeCompletion completion) {
    geocoder().geocodeAddressStringInRegion(address, region, onMainQueue(std::move(completion)));
}

void PBGeocoder::cancel() {
    // Without a geocoder there is no request running to cancel.
    if (!geocoder_) return;
    geocoder_->cancelGeocode();
    geocoder_.reset();
}
