#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Foundation.h"
#include "services/api/APIParameters.h"

namespace platform {
class ViewController;
}

// The login renewal that screens call after a 401. The application delegate
// installs it at start; without one, every renewal answers NO. The completion
// always runs later on the main queue, never inside the call.
class PBLoginRenewal {
public:
    using Completion = std::function<void(bool success)>;
    using Renewal = std::function<void(Completion)>;

    static void install(Renewal renewal);
    static void renew(Completion completion);
};

// One screen request with the app's standard handling:
//   overlay (when `loadingText` is set), the overlay's cancel target (the path),
//   the signed GET; then, on the main queue: the overlay taken down, and
//   success -> `success(reply)`;
//   -1001 -> "请求超时"; 401 -> renewal and, on YES, the same request once more
//   (its parameters gathered again); another error -> its text; no error ->
//   the reply's "Message"; each as an alert without title with "确定";
//   then `failure(error, reply)` when given.
// Callbacks run only while the screen lives (or, with `holdsScreen`, keep it
// alive until they ran), so they may capture the screen's `this`; that holds
// for `isStale` and `checkResult` too, which are not asked once it has gone.
struct PBRequest {
    std::string path;
    // Gathered at each send, so a repeat after a renewal reads them again.
    std::function<APIParameters()> parameters;
    // The overlay's text; none: no overlay.
    std::optional<std::string> loadingText;
    // The overlay's tap cancels this request (only with an overlay).
    bool cancelTarget = true;
    // No alerts for failures (lists that fail silently).
    bool silentFailure = false;
    // A 401 renews the login and repeats once; off: the 401 is an ordinary failure.
    bool renewOn401 = true;
    // The completion keeps the screen alive until it ran.
    bool holdsScreen = false;
    // What a successful renewal repeats; none: this request is sent again.
    // Given a repeat mark, so a second 401 never renews again.
    std::function<void()> repeat;

    std::function<void(const platform::Json& reply)> success;
    // What a success still does once the screen has gone (without it: nothing),
    // for replies that must be kept even when nobody sees them.
    std::function<void(const platform::Json& reply)> successWithoutScreen;
    std::function<void(const std::optional<platform::Error>& error, const std::optional<platform::Json>& reply)>
        failure;
    // Runs last after every answer while the screen lives, whatever the outcome;
    // after a 401 before the renewal has answered (a pull-to-refresh ends there).
    std::function<void()> completed;
    // Runs first after every answer while the screen lives (but a stale one):
    // right after the overlay went, before the outcome is read (success,
    // alerts, renewal), with the reply (none when none came or `checkResult`
    // refused it).
    std::function<void(const std::optional<platform::Json>& reply)> answered;

    // The renewal after a 401 holds the screen weakly: when the screen has gone
    // by the time the renewal answers, nothing is repeated. Off: the renewal
    // holds the screen and repeats whatever happened to it meanwhile.
    bool weakRenewal = false;
    // A failure whose reply arrives after the screen has gone still shows its
    // alert (where the request shows alerts); no callback runs, no renewal.
    bool alertsWithoutScreen = false;
    // A 401 on the repeat after a renewal shows nothing (`failure` still runs);
    // off: it is an ordinary failure with its text.
    bool silentRepeated401 = false;
    // Runs while the screen lives when the renewal after a 401 answers NO,
    // which otherwise ends the request without any callback.
    std::function<void()> renewalFailed;
    // Asked first while the screen lives (after the overlay went): true marks
    // the reply stale (a superseded load, a list no longer selected), which
    // then runs only `completed`: no success, alert, renewal or `failure`.
    // Asked again when a renewal answers: a stale request is not repeated.
    std::function<bool()> isStale;
    // Asked on a success while the screen lives, with the reply's "Result"
    // (null when missing): false handles the reply as a body that is not JSON
    // (error 3840 with the client's text, alerted unless silent, then
    // `failure(error, none)`), so a screen keeps what it shows.
    std::function<bool(const platform::Json& result)> checkResult;

    // Set on the repeat after a renewal: a 401 then is an ordinary failure.
    bool isRepeat = false;
};

// Sends `request` for `screen` (which may be null for app-level requests that
// belong to no screen).
void PBSendRequest(const std::shared_ptr<platform::ViewController>& screen, PBRequest request);

// Shows the app's error alert: no title, the message, the single button "确定".
void PBShowMessage(const std::string& message);

// The reply's "Result", or null when there is none.
const platform::Json& PBReplyResult(const platform::Json& reply);
