#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// What push service B tells the app. Payloads arrive on the service's own
// thread, never on the main queue.
class PushServiceBDelegate {
public:
    virtual ~PushServiceBDelegate() = default;
    virtual void pushServiceBDidReceivePayload(const std::string& payloadId, const std::string& taskId,
                                               const std::string& messageId, const std::string& appId) = 0;
    virtual void pushServiceBDidOccurError(const std::string& error) { (void)error; }
    virtual void pushServiceBDidRegisterClient(const std::string& clientId) { (void)clientId; }
    virtual void pushServiceBDidSendMessage(const std::string& messageId, int64_t result) {
        (void)messageId;
        (void)result;
    }
};

// Stand-in for push service B, the one that carries the app's own text
// payloads. It records every call the app makes; a test or the demo delivers a
// payload, which reaches the delegate on a thread of the service's own.
// Message ids it makes up are unique across runs, as the real service's are:
// the app stores messages by id, so an id used again replaces a message.
class PushServiceB {
public:
    // The largest payload the service carries, as push services bound theirs.
    static constexpr size_t kMaxPayloadBytes = 4096;

    PushServiceB();

    static PushServiceB& shared();
    // Forgets every call, payload and the delegate; for a fresh test.
    static void resetForTests();

    void startSdk(const std::string& appId, const std::string& appKey, const std::string& appSecret,
                  std::weak_ptr<PushServiceBDelegate> delegate);
    void runBackgroundEnable(bool enable);
    void lbsLocationEnable(bool enable, bool userVerify);
    void registerDeviceToken(const std::string& deviceToken);
    void enterBackground();
    void resume();
    // The bytes of a delivered payload; none for an unknown id.
    std::optional<std::string> retrievePayloadById(const std::string& payloadId);

    // Delivers `bytes` as a payload with that message id (a fresh one when none
    // is given) to the delegate, on the service's own thread, and returns once
    // the delegate's callback has run. False when the service has no delegate
    // (not started, or the delegate is gone) or the payload is over
    // kMaxPayloadBytes; nothing is delivered then.
    bool deliverPayload(const std::string& bytes, std::optional<std::string> messageId = std::nullopt);

    // What was asked of it, in order: "start", "runBackgroundEnable", "lbsLocationEnable",
    // "registerDeviceToken", "enterBackground", "resume", "retrievePayload".
    std::vector<std::string> calls() const;
    size_t startCount() const;
    std::string appId() const;
    bool backgroundEnabled() const;
    bool locationEnabled() const;
    bool userVerifyEnabled() const;
    // The last token registered; none before any.
    std::optional<std::string> deviceToken() const;

private:
    mutable std::mutex m_;
    std::vector<std::string> calls_;
    size_t starts_ = 0;
    std::string appId_;
    bool background_ = false;
    bool location_ = true;
    bool userVerify_ = true;
    std::optional<std::string> token_;
    std::weak_ptr<PushServiceBDelegate> delegate_;
    std::map<std::string, std::string> payloads_;
    // Random per service, so that the numbering of one run never meets another's.
    std::string runId_;
    uint64_t nextId_ = 1;
};

}  // namespace platform
