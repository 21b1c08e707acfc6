#pragma once

#include <string>

namespace platform {

// The state of the internet connection. The headless platform has no radio:
// the status comes from the "network_status" setting ("wifi", "cellular" or
// "none"), which tests and the demo change at will.
class Reachability {
public:
    enum class Status { NotReachable, ReachableViaWiFi, ReachableViaWWAN };

    static Status internetStatus();
    // Scripted change; lasts until the settings are reset.
    static void setInternetStatus(Status status);
};

}  // namespace platform
