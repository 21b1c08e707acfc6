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

void handleFailure(const std::shared_ptr<platform::ViewController>& screen, PBRequest request,
                   const std::optional<platform::Error>& error, const std::optional<platform::Json>& reply,
                   const std::string& sentToken) {
    if (error && error->code == kTimedOut) {
        if (!request.silentFailure) PBShowMessage("请求超时");
    } else if (error && error->code == kUnauthorized && request.renewOn401 && !request.isRepeat) {
        // The renewal holds the screen until it has answered, so a successful
        // renewal repeats the request even when the screen was left meanwhile.
        auto held = screen;
        PBLoginRenewal::Completion repeat = [held, request = std::move(request)](bool renewed) mutable {
            if (!renewed) return;
            request.isRepeat = true;
            if (request.repeat)
                request.repeat();
            else
                PBSendRequest(held, std::move(request));
        };
        // A login since the send has already replaced the token this 401 refused:
        // another login would end the new token under the requests that use it.
        if (BaseAPIRequest::isTokenReplaced(sentToken))
            platform::MainQueue::async([repeat = std::move(repeat)] { repeat(true); });
        else
            PBLoginRenewal::renew(std::move(repeat));
        return;
    } else if (error) {
        if (!request.silentFailure && error->description && !error->description->empty())
            PBShowMessage(*error->description);
    } else if (reply && !request.silentFailure) {
        if (auto message = platform::memberString(*reply, "Message"); message && !message->empty())
            PBShowMessage(*message);
    }
    if (request.failure) request.failure(error, reply);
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
    // Filled in below, before the completion can run (never inside the call).
    auto sentToken = std::make_shared<std::string>();
    *sentToken = BaseAPIRequest::sharedInstance()->requestWithPath(
        path, "GET", parameters,
        [hold, overlay, sentToken, request = std::move(request)](
            bool success, std::optional<platform::Json> reply, std::optional<platform::Error> error) mutable {
            if (overlay) PBUtils::removeLoadingView();
            if (!hold.alive()) {
                if (success && request.successWithoutScreen)
                    request.successWithoutScreen(reply ? *reply : platform::Json::object());
                return;
            }
            auto screen = hold.lock();
            if (request.answered) request.answered(reply);
            auto completed = request.completed;
            if (success) {
                if (request.success) request.success(reply ? *reply : platform::Json::object());
            } else {
                handleFailure(screen, std::move(request), error, reply, *sentToken);
            }
            if (completed) completed();
        });
}
