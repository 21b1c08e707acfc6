#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Foundation.h"

namespace platform {

// Stand-in for push service A, the one that takes the system's remote
// notifications. It accepts what the app hands it and records every call, so a
// test or the demo can see what reached it.
class PushServiceA {
public:
    static PushServiceA& shared();
    // Forgets every call; for a fresh test.
    static void resetForTests();

    void setupWithOption(const Json& launchOptions);
    void registerDeviceToken(const std::vector<uint8_t>& deviceToken);
    void handleRemoteNotification(const Json& userInfo);

    // What was asked of it, in order: "setup", "registerDeviceToken", "handleRemoteNotification".
    std::vector<std::string> calls() const;
    bool isSetUp() const;
    std::vector<uint8_t> deviceToken() const;
    std::vector<Json> notifications() const;

private:
    mutable std::mutex m_;
    std::vector<std::string> calls_;
    bool setUp_ = false;
    Json launchOptions_;
    std::vector<uint8_t> token_;
    std::vector<Json> notifications_;
};

}  // namespace platform
