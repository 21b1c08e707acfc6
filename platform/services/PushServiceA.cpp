/*
 * Records what the app hands push service A, in one shared instance. Each call appends its name to
 * calls_ and keeps its argument, all under one mutex. The getters return copies taken under that
 * mutex, so a test can read them while other threads call in.
 */
#include "platform/services/PushServiceA.h"

namespace platform {

PushServiceA& PushServiceA::shared() {
    static PushServiceA service;
    return service;
}

// Clears the shared instance in place, under its lock, back to its initial state rather than
// building a new object.
void PushServiceA::resetForTests() {
    auto& s = shared();
    std::lock_guard lock(s.m_);
    s.calls_.clear();
    s.setUp_ = false;
    s.launchOptions_ = nullptr;
    s.token_.clear();
    s.notifications_.clear();
}

void PushServiceA::setupWithOption(const Json& launchOptions) {
    std::lock_guard lock(m_);
    calls_.push_back("setup");
    setUp_ = true;
    launchOptions_ = launchOptions;
}

void PushServiceA::registerDeviceToken(const std::vector<uint8_t>& deviceToken) {
    std::lock_guard lock(m_);
    calls_.push_back("registerDeviceToken");
    token_ = deviceToken;
}

void PushServiceA::handleRemoteNotification(const Json& userInfo) {
    std::lock_guard lock(m_);
    calls_.push_back("handleRemoteNotification");
    notifications_.push_back(userInfo);
}

std::vector<std::string> PushServiceA::calls() const {
    std::lock_guard lock(m_);
    return calls_;
}

bool PushServiceA::isSetUp() const {
    std::lock_guard lock(m_);
    return setUp_;
}

std::vector<uint8_t> PushServiceA::deviceToken() const {
    std::lock_guard lock(m_);
    return token_;
}

std::vector<Json> PushServiceA::notifications() const {
    std::lock_guard lock(m_);
    return notifications_;
}

}  // namespace platform
