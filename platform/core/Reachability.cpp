/*
 * Maps the network_status setting to a Status and back, so a scripted status rests on a settings
 * override.
 */
#include "platform/core/Reachability.h"

#include "platform/core/Settings.h"

namespace platform {

Reachability::Status Reachability::internetStatus() {
    std::string value = Settings::string("network_status", "wifi");
    if (value == "wifi") return Status::ReachableViaWiFi;
    if (value == "cellular") return Status::ReachableViaWWAN;
    // The comparison is exact: an unset key reads as wifi, while any other text, such as WiFi or
    // an empty string, is NotReachable.
    return Status::NotReachable;
}

void Reachability::setInternetStatus(Status status) {
    switch (status) {
        case Status::ReachableViaWiFi:
            Settings::overrideValue("network_status", "wifi");
            break;
        case Status::ReachableViaWWAN:
            Settings::overrideValue("network_status", "cellular");
            break;
        case Status::NotReachable:
            Settings::overrideValue("network_status", "none");
            break;
    }
}

}  // namespace platform
