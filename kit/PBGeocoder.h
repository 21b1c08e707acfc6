#pragma once

// The shared geocoder: results come back on the main queue exactly as the
// platform gave them.

#include <memory>
#include <optional>
#include <string>

#include "platform/services/Geocoder.h"
#include "platform/services/LocationTypes.h"

class PBGeocoder {
public:
    static std::shared_ptr<PBGeocoder> sharedGeocoder();
    PBGeocoder();

    void reverseGeocode(platform::LocationCoordinate coordinate, platform::GeocodeCompletion completion);
    void geocode(const std::string& address, platform::GeocodeCompletion completion);
    void geocodeRegion(const std::string& address, const std::optional<platform::Region>& region,
                       platform::GeocodeCompletion completion);
    // Cancels running requests; they still complete, with the cancelled error.
    // A later request is served by a fresh platform geocoder.
    void cancel();

    static void resetSharedForTests();

private:
    platform::Geocoder& geocoder();
    platform::GeocodeCompletion onMainQueue(platform::GeocodeCompletion completion);
    std::unique_ptr<platform::Geocoder> geocoder_;
};
