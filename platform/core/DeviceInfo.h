#pragma once

#include <optional>
#include <string>

namespace platform {

// What the phone says about itself, read from the device profile in settings so
// that tests and the demo can pose as any model:
//   "device_model"         hardware identifier, e.g. "iPhone7,2"
//   "system_version"       e.g. "8.1"
//   "device_name"          the name the owner gave the phone
//   "carrier_network_code" the cellular provider's mobile network code; absent
//                          when the phone has no provider (no SIM)
//   "cellular_provider"    "yes" or "no" to say whether there is a provider at
//                          all; unset, there is one exactly when a code is set.
//                          A provider may report no network code.
class DeviceInfo {
public:
    static std::string machineType();
    static std::string systemVersion();
    static std::string name();
    // The model family as the system names it: "iPhone", "iPod touch", "iPad",
    // or "iPhone Simulator" on a simulator identifier.
    static std::string model();
    static bool hasCellularProvider();
    // None when there is no provider, or the provider reports no code.
    static std::optional<std::string> carrierNetworkCode();
};

}  // namespace platform
