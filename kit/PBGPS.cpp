/*
 * Keeps the latest location fix as text in the user defaults, through one shared instance that is
 * also its location manager's delegate. startGPS asks for authorisation only when none was ever
 * decided, then starts updates. Every update or error callback stops them again, and a refused or
 * restricted status overwrites both values with "0.0". Reads go through storedText, so a missing
 * or non-text value also reads as "0.0".
 */
#include "kit/PBGPS.h"

#include <cstdio>
#include <mutex>

#include "platform/core/UserDefaults.h"

using platform::AuthorizationStatus;

namespace {

constexpr char kLatitudeKey[] = "latitude";
constexpr char kLongitudeKey[] = "longitude";
constexpr char kNoFix[] = "0.0";

// Function-local statics, so the mutex and the slot exist on first use whatever the order of
// static initialisation.
std::mutex& gpsMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<PBGPS>& gpsSlot() {
    static std::shared_ptr<PBGPS> shared;
    return shared;
}

std::string degreesText(double degrees) {
    char buf[64];
    // "%f" gives six decimals, so 31.2 is stored as "31.200000".
    std::snprintf(buf, sizeof buf, "%f", degrees);
    return buf;
}

std::string storedText(const char* key) {
    const auto value = platform::UserDefaults::value(key);
    // A value of any other type reads the same as no value: no fix.
    if (!value || !(value->is_string() || value->is_number())) return kNoFix;
    return platform::textValue(*value);
}

}  // namespace

PBGPS::PBGPS() : locationManager_(std::make_shared<platform::LocationManager>()) {}

std::shared_ptr<PBGPS> PBGPS::create() {
    // The delegate is set only after make_shared, because the manager is handed a shared pointer
    // to this instance, which the constructor does not have yet.
    auto gps = std::make_shared<PBGPS>();
    gps->locationManager_->setDelegate(gps);
    return gps;
}

std::shared_ptr<PBGPS> PBGPS::sharedGPS() {
    std::lock_guard lock(gpsMutex());
    auto& shared = gpsSlot();
    // Created once under the lock; after resetSharedForTests empties the slot, the next call
    // builds a new instance with a new manager.
    if (!shared) shared = create();
    return shared;
}

void PBGPS::resetSharedForTests() {
    std::lock_guard lock(gpsMutex());
    gpsSlot().reset();
}

void PBGPS::startGPS() {
    // A status that was already decided, or a manager that offers no requests, goes straight to
    // starting updates.
    if (platform::LocationManager::authorizationStatus() == AuthorizationStatus::NotDetermined &&
        platform::LocationManager::offersAuthorizationRequests()) {
        locationManager_->requestWhenInUseAuthorization();
        locationManager_->requestAlwaysAuthorization();
    }
    locationManager_->startUpdatingLocation();
}

void PBGPS::fetchGPS() { sharedGPS()->startGPS(); }

std::map<std::string, std::string> PBGPS::locationDictionary() const {
    return {{kLatitudeKey, storedText(kLatitudeKey)}, {kLongitudeKey, storedText(kLongitudeKey)}};
}

std::map<std::string, std::string> PBGPS::fetchLocation() { return sharedGPS()->locationDictionary(); }

void PBGPS::didUpdateLocations(platform::LocationManager& manager, const std::vector<platform::Location>& locations) {
    // Stops before the list is checked, so even an empty update ends the updates; with several
    // fixes only the first is kept.
    manager.stopUpdatingLocation();
    if (locations.empty()) return;
    const auto& fix = locations.front().coordinate;
    platform::UserDefaults::set(kLatitudeKey, degreesText(fix.latitude));
    platform::UserDefaults::set(kLongitudeKey, degreesText(fix.longitude));
}

void PBGPS::didFailWithError(platform::LocationManager& manager, const platform::Error&) {
    // The stored fix is left as it was.
    manager.stopUpdatingLocation();
}

void PBGPS::didChangeAuthorizationStatus(platform::LocationManager& manager, AuthorizationStatus status) {
    switch (status) {
        case AuthorizationStatus::NotDetermined:
            // A status that falls back to undecided is asked again, for when-in-use access only.
            if (platform::LocationManager::offersAuthorizationRequests()) manager.requestWhenInUseAuthorization();
            break;
        case AuthorizationStatus::Restricted:
        case AuthorizationStatus::Denied:
            platform::UserDefaults::set(kLatitudeKey, kNoFix);
            platform::UserDefaults::set(kLongitudeKey, kNoFix);
            break;
        // Every other status, the granted ones included, leaves the stored fix alone.
        default:
            break;
    }
}
