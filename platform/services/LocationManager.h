#pragma once

// The device's location source. It records what the app asks of it (the
// authorisation requests, start and stop of updates) and lets a test, or the
// demo, answer as the device would: a fix, an error, a change of authorisation.

#include <memory>
#include <vector>

#include "platform/core/Foundation.h"
#include "platform/services/LocationManagerDelegate.h"
#include "platform/services/LocationTypes.h"

namespace platform {

class LocationManager {
public:
    static AuthorizationStatus authorizationStatus();

    void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<LocationManagerDelegate> delegate() const { return delegate_.lock(); }

    // Whether this system offers the two authorisation requests (older ones do not).
    static bool offersAuthorizationRequests();
    void requestWhenInUseAuthorization() { ++whenInUseRequests_; }
    void requestAlwaysAuthorization() { ++alwaysRequests_; }
    void startUpdatingLocation() { updating_ = true; }
    void stopUpdatingLocation() { updating_ = false; }

    bool isUpdatingLocation() const { return updating_; }
    int whenInUseRequests() const { return whenInUseRequests_; }
    int alwaysRequests() const { return alwaysRequests_; }

    // The device answers. Fixes and errors reach the delegate only while updates
    // run; returns whether they were delivered.
    bool deliverLocations(const std::vector<Location>& locations);
    bool deliverError(const Error& error);
    // The person answers the authorisation prompt (or changes it in settings).
    void changeAuthorizationStatus(AuthorizationStatus status);

    // Tests: the status the device starts with and whether the requests exist.
    static void setAuthorizationStatusForTests(AuthorizationStatus status);
    static void setOffersAuthorizationRequestsForTests(bool offers);
    static void resetForTests();

private:
    std::weak_ptr<LocationManagerDelegate> delegate_;
    bool updating_ = false;
    int whenInUseRequests_ = 0;
    int alwaysRequests_ = 0;
};

}  // namespace platform
