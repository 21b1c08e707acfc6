#pragma once

// Keeps the last location fix in the user defaults ("latitude" / "longitude",
// each "%f" text; "0.0" when location access is refused). Updates run from
// startGPS() until the first fix or error.

#include <map>
#include <memory>
#include <string>

#include "platform/services/LocationManager.h"
#include "platform/services/LocationManagerDelegate.h"

class PBGPS : public platform::LocationManagerDelegate, public std::enable_shared_from_this<PBGPS> {
public:
    static std::shared_ptr<PBGPS> sharedGPS();
    // A new instance with its own location manager, itself the delegate.
    static std::shared_ptr<PBGPS> create();

    // Asks for authorisation when it was never decided, then starts updates.
    void startGPS();
    // startGPS() of the shared instance, whatever the receiver.
    void fetchGPS();
    // {"latitude": text, "longitude": text}; "0.0" for what is not stored.
    std::map<std::string, std::string> locationDictionary() const;
    // locationDictionary() of the shared instance.
    std::map<std::string, std::string> fetchLocation();

    const std::shared_ptr<platform::LocationManager>& locationManager() const { return locationManager_; }

    void didUpdateLocations(platform::LocationManager& manager,
                            const std::vector<platform::Location>& locations) override;
    void didFailWithError(platform::LocationManager& manager, const platform::Error& error) override;
    void didChangeAuthorizationStatus(platform::LocationManager& manager,
                                      platform::AuthorizationStatus status) override;

    // Tests: the next sharedGPS() makes a new instance.
    static void resetSharedForTests();

    PBGPS();

private:
    std::shared_ptr<platform::LocationManager> locationManager_;
};
