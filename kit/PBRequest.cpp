#include "kit/PBRequest.h"

#include <mutex>
#include <utility>

#include "kit/PBUtils.h"
#include "platform/ui/AlertView.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/ViewController.h"
#include "services/api/BaseAPIRequest.h"

namespace {

constexpr int64_t kTimedOut = -1001;
constexpr int64_t kUnauthorized = 401;

std::mutex& renewalMutex() {
    static std::mutex m;
    return m;
}

PBLoginRenewal::Renewal& installedRenewal() {
    static PBLoginRenewal::Renewal renewal;
    return renewal;
}

// Holds the screen weakly, or strongly when the request says its completion
// keeps the screen alive. A request without screen always runs its callbacks.
class ScreenHold {
public:
    ScreenHold(const std::shared_ptr<platform::ViewController>& screen, bool strong)
        : hadScreen_(screen != nullptr), weak_(screen), strong_(strong ? screen : nullptr) {}

    // The screen while it lives; null when it is gone (callbacks must not run).
    std::shared_ptr<platform::ViewController> lock() const { return strong_ ? strong_ : weak_.lock(); }
    bool alive() const { return !hadScreen_ || lock() != nullptr; }

private:
    bool hadScreen_;
    std::weak_ptr<platform::ViewController> weak_;
    std::shared_ptr<platform::ViewController> strong_;
};

// What the client answers for a body that is not JSON; a reply whose "Result"
// the screen cannot read is treated the same.
platform::Error unreadableReply() {
    return platform::Error{"NSCocoaErrorDomain", 3840, std::string("未能读取数据，因为它的格式不正确。")};
}

bool renews(const PBRequest& request, const std::optional<platform::Error>& error) {
    return error && error->code == kUnauthorized && request.renewOn401 && !request.isRepeat;
}

// Whether a failure that is not renewed shows its alert at all.
bool alerts(const PBRequest& request, const std::optional<platform::Error>& error) {
    if (request.silentFailure) return false;
    return !(request.silentRepeated401 && request.isRepeat && error && error->code == kUnauthorized);
}

// The alert text of a failure that is not renewed; none when it shows nothing.
std::optional<std::string> failureText(const std::optional<platform::Error>& error,
                                       const std::optional<platform::Json>& reply) {
    if (error && error->code == kTimedOut) return std::string("请求超时");
    if (error) {
        if (error->description && !error->description->empty()) return error->description;
        return std::nullopt;
    }
    if (reply)
        if (auto message = platform::memberString(*reply, "Message"); message && !message->empty()) return message;
    return std::nullopt;
}

void renewAndRepeat(const std::shared_ptr<platform::ViewController>& screen, PBRequest request) {
    // The held form keeps the screen until the renewal has answered, so a
    // successful renewal repeats the request even when the screen was left
    // meanwhile; the weak form repeats nothing once the screen has gone.
    ScreenHold held(screen, !request.weakRenewal);
    PBLoginRenewal::renew([held, request = std::move(request)](bool renewed) mutable {
        if (!held.alive()) return;
        if (!renewed) {
            if (request.renewalFailed) request.renewalFailed();
            return;
        }
        if (request.isStale && request.isStale()) return;
        request.isRepeat = true;
        if (request.repeat)
            request.repeat();
        else
            PBSendRequest(held.lock(), std::move(request));
    });
}

void handleFailure(const std::shared_ptr<platform::ViewController>& screen, PBRequest request,
                   const std::optional<platform::Error>& error, const std::optional<platform::Json>& reply) {
    if (renews(request, error)) {
        renewAndRepeat(screen, std::move(request));
        return;
    }
    if (alerts(request, error))
        if (auto text = failureText(error, reply)) PBShowMessage(*text);
    if (request.failure) request.failure(error, reply);
}

// The screen has gone: no screen callback may run.
void answerWithoutScreen(const PBRequest& request, bool success, const std::optional<platform::Json>& reply,
                         const std::optional<platform::Error>& error) {
    if (success) {
        if (request.successWithoutScreen) request.successWithoutScreen(reply ? *reply : platform::Json::object());
        return;
    }
    if (request.alertsWithoutScreen && alerts(request, error) && !renews(request, error))
        if (auto text = failureText(error, reply)) PBShowMessage(*text);
}

}  // namespace

void PBLoginRenewal::install(Renewal renewal) {
    std::lock_guard lock(renewalMutex());
    installedRenewal() = std::move(renewal);
}

void PBLoginRenewal::renew(Completion completion) {
    Renewal renewal;
    {
        std::lock_guard lock(renewalMutex());
        renewal = installedRenewal();
    }
    if (renewal) {
        renewal(std::move(completion));
        return;
    }
    platform::MainQueue::async([completion = std::move(completion)] {
        if (completion) completion(false);
    });
}

void PBShowMessage(const std::string& message) {
    platform::AlertView::initWithTitle(std::nullopt, message, {}, "确定")->show();
}

const platform::Json& PBReplyResult(const platform::Json& reply) {
    static const platform::Json none;
    const platform::Json* result = platform::member(reply, "Result");
    return result ? *result : none;
}

void PBSendRequest(const std::shared_ptr<platform::ViewController>& screen, PBRequest request) {
    bool overlay = request.loadingText.has_value();
    if (overlay) {
        PBUtils::addLoadingView(*request.loadingText);
        if (request.cancelTarget) PBUtils::cancelRequestWithTarget(request.path);
    }
    APIParameters parameters = request.parameters ? request.parameters() : APIParameters{};
    std::string path = request.path;
    ScreenHold hold(screen, request.holdsScreen);
    BaseAPIRequest::sharedInstance()->requestWithPath(
        path, "GET", parameters,
        [hold, overlay, request = std::move(request)](bool success, std::optional<platform::Json> reply,
                                                      std::optional<platform::Error> error) mutable {
            if (overlay) PBUtils::removeLoadingView();
            if (!hold.alive()) {
                answerWithoutScreen(request, success, reply, error);
                return;
            }
            auto screen = hold.lock();
            auto completed = request.completed;
            if (request.isStale && request.isStale()) {
                if (completed) completed();
                return;
            }
            if (success && request.checkResult && !request.checkResult(PBReplyResult(reply ? *reply : platform::Json()))) {
                success = false;
                reply.reset();
                error = unreadableReply();
            }
            if (request.answered) request.answered(reply);
            if (success) {
                if (request.success) request.success(reply ? *reply : platform::Json::object());
            } else {
                handleFailure(screen, std::move(request), error, reply);
            }
            if (completed) completed();
        });
}
