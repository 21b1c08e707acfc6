/*
 * Records what the app asks of push service B, in one shared instance, and on demand delivers a
 * payload to its delegate on a separate thread. Each call appends its name to calls_ under the
 * mutex m_. deliverPayload also numbers the payload, keeps its bytes for retrievePayloadById and
 * makes a message id prefixed with runId_, so ids made in different runs or after a reset do not
 * collide.
 */
#include "platform/services/PushServiceB.h"

#include <random>
#include <thread>

namespace platform {

namespace {

// Builds a 32-character hex id from four 32-bit draws of eight digits each, lowest nibble first: a
// draw of 0x1234 gives "43210000".
std::string randomRunId() {
    std::random_device source;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 4; ++i) {
        uint32_t bits = source();
        for (int k = 0; k < 8; ++k, bits >>= 4) id += kHex[bits & 15];
    }
    return id;
}

}  // namespace

PushServiceB::PushServiceB() : runId_(randomRunId()) {}

PushServiceB& PushServiceB::shared() {
    static PushServiceB service;
    return service;
}

void PushServiceB::resetForTests() {
    auto& s = shared();
    std::lock_guard lock(s.m_);
    // A new run id, so message ids made after nextId_ restarts at 1 differ from those made before
    // the reset.
    s.runId_ = randomRunId();
    s.nextId_ = 1;
    s.calls_.clear();
    s.starts_ = 0;
    s.appId_.clear();
    s.background_ = false;
    s.location_ = true;
    s.userVerify_ = true;
    s.token_.reset();
    // With no delegate, deliverPayload returns false until startSdk is called again.
    s.delegate_.reset();
    s.payloads_.clear();
}

void PushServiceB::startSdk(const std::string& appId, const std::string& appKey, const std::string& appSecret,
                            std::weak_ptr<PushServiceBDelegate> delegate) {
    (void)appKey;
    (void)appSecret;
    std::lock_guard lock(m_);
    calls_.push_back("start");
    ++starts_;
    appId_ = appId;
    delegate_ = std::move(delegate);
}

void PushServiceB::runBackgroundEnable(bool enable) {
    std::lock_guard lock(m_);
    calls_.push_back("runBackgroundEnable");
    background_ = enable;
}

void PushServiceB::lbsLocationEnable(bool enable, bool userVerify) {
    std::lock_guard lock(m_);
    calls_.push_back("lbsLocationEnable");
    location_ = enable;
    userVerify_ = userVerify;
}

void PushServiceB::registerDeviceToken(const std::string& deviceToken) {
    std::lock_guard lock(m_);
    calls_.push_back("registerDeviceToken");
    token_ = deviceToken;
}

void PushServiceB::enterBackground() {
    std::lock_guard lock(m_);
    calls_.push_back("enterBackground");
}

void PushServiceB::resume() {
    std::lock_guard lock(m_);
    calls_.push_back("resume");
}

std::optional<std::string> PushServiceB::retrievePayloadById(const std::string& payloadId) {
    std::lock_guard lock(m_);
    calls_.push_back("retrievePayload");
    auto it = payloads_.find(payloadId);
    if (it == payloads_.end()) return std::nullopt;
    return it->second;
}

bool PushServiceB::deliverPayload(const std::string& bytes, std::optional<std::string> messageId) {
    // Checked before taking the lock; a payload of exactly kMaxPayloadBytes is still accepted.
    if (bytes.size() > kMaxPayloadBytes) return false;
    std::shared_ptr<PushServiceBDelegate> delegate;
    std::string payloadId, taskId, appId;
    {
        std::lock_guard lock(m_);
        delegate = delegate_.lock();
        if (!delegate) return false;
        // One counter numbers payload, task and message alike: with nextId_ at 3 they are
        // payload-3, task-3 and msg-<runId_>-3. A caller-given message id still uses up a number.
        uint64_t n = nextId_++;
        payloadId = "payload-" + std::to_string(n);
        taskId = "task-" + std::to_string(n);
        if (!messageId) messageId = "msg-" + runId_ + "-" + std::to_string(n);
        appId = appId_;
        payloads_[payloadId] = bytes;
    }
    // The real service calls back on a thread of its own; so does this one.
    std::thread worker([&] { delegate->pushServiceBDidReceivePayload(payloadId, taskId, *messageId, appId); });
    // The mutex was released before the thread started, so the callback may call back in, for
    // example to retrievePayloadById, without deadlock. Joining keeps the captured locals and the
    // locked delegate alive until the callback returns.
    worker.join();
    return true;
}

std::vector<std::string> PushServiceB::calls() const {
    std::lock_guard lock(m_);
    return calls_;
}

size_t PushServiceB::startCount() const {
    std::lock_guard lock(m_);
    return starts_;
}

std::string PushServiceB::appId() const {
    std::lock_guard lock(m_);
    return appId_;
}

bool PushServiceB::backgroundEnabled() const {
    std::lock_guard lock(m_);
    return background_;
}

bool PushServiceB::locationEnabled() const {
    std::lock_guard lock(m_);
    return location_;
}

bool PushServiceB::userVerifyEnabled() const {
    std::lock_guard lock(m_);
    return userVerify_;
}

std::optional<std::string> PushServiceB::deviceToken() const {
    std::lock_guard lock(m_);
    return token_;
}

}  // namespace platform
