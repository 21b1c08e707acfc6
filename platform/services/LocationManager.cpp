/*
 * Lets a test or demo act as the device for a LocationManager. Authorisation status and whether
 * requests are offered live in process-wide atomics shared by every instance. Fixes and errors
 * reach an instance's delegate only between startUpdatingLocation and stopUpdatingLocation.
 */
#include "platform/services/LocationManager.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<AuthorizationStatus> gStatus{AuthorizationStatus::NotDetermined};
std::atomic<bool> gOffersRequests{true};
}  // namespace

AuthorizationStatus LocationManager::authorizationStatus() { return gStatus.load(); }

bool LocationManager::offersAuthorizationRequests() { return gOffersRequests.load(); }

bool LocationManager::deliverLocations(const std::vector<Location>& locations) {
    // Dropped while updates are stopped; a missing delegate still counts as delivered.
    if (!updating_) return false;
    if (auto d = delegate()) d->didUpdateLocations(*this, locations);
    return true;
}

bool LocationManager::deliverError(const Error& error) {
    if (!updating_) return false;
    if (auto d = delegate()) d->didFailWithError(*this, error);
    return true;
}

void LocationManager::changeAuthorizationStatus(AuthorizationStatus status) {
    // Stored before the delegate hears of it, so a delegate that reads authorizationStatus() sees
    // the new value.
    gStatus = status;
    if (auto d = delegate()) d->didChangeAuthorizationStatus(*this, status);
}

void LocationManager::setAuthorizationStatusForTests(AuthorizationStatus status) { gStatus = status; }

void LocationManager::setOffersAuthorizationRequestsForTests(bool offers) { gOffersRequests = offers; }

void LocationManager::resetForTests() {
    gStatus = AuthorizationStatus::NotDetermined;
    gOffersRequests = true;
}

}  // namespace platform
