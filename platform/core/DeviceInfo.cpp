/*
 * Reads the device profile from settings, with a default for each plain value and the provider
 * state derived from two keys.
 */
#include "platform/core/DeviceInfo.h"

#include "platform/core/Settings.h"

namespace platform {

std::string DeviceInfo::machineType() { return Settings::string("device_model", "iPhone7,2"); }

std::string DeviceInfo::systemVersion() { return Settings::string("system_version", "8.1"); }

std::string DeviceInfo::name() { return Settings::string("device_name", "iPhone"); }

std::string DeviceInfo::model() {
    std::string id = machineType();
    // Simulator identifiers are matched exactly and others by prefix. Anything unmatched,
    // including an empty identifier, is reported as the phone family.
    if (id == "i386" || id == "x86_64") return "iPhone Simulator";
    if (id.starts_with("iPod")) return "iPod touch";
    if (id.starts_with("iPad")) return "iPad";
    return "iPhone";
}

bool DeviceInfo::hasCellularProvider() {
    // An explicit setting wins, and any value other than "yes" means no provider even when a code
    // is set.
    if (auto provider = Settings::find("cellular_provider")) return *provider == "yes";
    return Settings::find("carrier_network_code").has_value();
}

std::optional<std::string> DeviceInfo::carrierNetworkCode() {
    if (!hasCellularProvider()) return std::nullopt;
    return Settings::find("carrier_network_code");
}

}  // namespace platform
