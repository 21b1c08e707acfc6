#pragma once

#include <vector>

#include "platform/core/Foundation.h"
#include "platform/services/LocationTypes.h"

namespace platform {

class LocationManager;

// What a location manager tells its delegate, on the main thread.
class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    virtual void didUpdateLocations(LocationManager& manager, const std::vector<Location>& locations) = 0;
    virtual void didFailWithError(LocationManager& manager, const Error& error) = 0;
    virtual void didChangeAuthorizationStatus(LocationManager& manager, AuthorizationStatus status) = 0;
};

}  // namespace platform
