/*
 * Tests drive PBSendRequest against a ScriptedTransport installed as the shared HTTP transport.
 * Each test answers a request by its path and then pumps the main queue, so callbacks, overlay
 * removal and alerts can take effect before the expectations run. Requests come from the fixture's
 * request helper. It records both callbacks in a Seen and counts how often parameters are
 * gathered, so a repeat after a login renewal can be told from the first send. Renewal is swapped
 * in through PBLoginRenewal::install. It either answers on a later queue turn or holds its
 * completion, so a test can drop the screen first. Dropping a screen's shared_ptr stands for
 * leaving it, and weak_ptr checks show which request forms keep it alive.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/PBLoadingView.h"
#include "kit/PBRequest.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/testing/TestContext.h"
#include "services/api/BaseAPIRequest.h"
#include "services/api/HttpTransport.h"
#include "services/api/ScriptedTransport.h"

namespace {

// Most requests go to this one path. The held-screen test uses a second path so its two requests
// can be answered separately.
const std::string kPath = "v1/test/standard";

// What the callbacks of one request saw.
struct Seen {
    // Counts how often the success callback ran; each test expects 0 or 1.
    int successes = 0;
    int failures = 0;
    // Written by both callbacks, so after a failure it holds that failure's reply, or nullopt when
    // the failure carried none.
    std::optional<platform::Json> reply;
    std::optional<platform::Error> error;
};

class PBRequestTest : public ::testing::Test {
protected:
    // The window is made key and visible with a root controller so that the loading overlay can
    // later be found on it by tag.
    void SetUp() override {
        window = platform::Window::create(platform::Screen::main().bounds());
        window->setRootViewController(std::make_shared<platform::ViewController>());
        window->makeKeyAndVisible();
        // Clears request state left by an earlier test before this test's transport is installed.
        BaseAPIRequest::resetForTests();
        HttpTransport::setShared(transport);
    }
    // Uninstalls the renewal first, because installed renewals capture this fixture or test locals
    // by reference and must not outlive them.
    void TearDown() override {
        PBLoginRenewal::install(nullptr);
        HttpTransport::setShared(nullptr);
        BaseAPIRequest::resetForTests();
    }

    // The default overlay text makes a loading overlay show; passing nullopt sends without one.
    // The callbacks capture seen by reference, so the Seen must outlive every reply the test
    // delivers.
    PBRequest request(Seen& seen, std::optional<std::string> overlay = "正在加载...") {
        PBRequest r;
        r.path = kPath;
        // Runs once per send and increments gathered. The first send therefore carries n=1, and a
        // repeat after renewal carries n=2, which proves the parameters were gathered again rather
        // than reused.
        r.parameters = [this] { return APIParameters{{"n", std::to_string(++gathered)}}; };
        r.loadingText = std::move(overlay);
        r.success = [&seen](const platform::Json& reply) {
            ++seen.successes;
            seen.reply = reply;
        };
        r.failure = [&seen](const std::optional<platform::Error>& error, const std::optional<platform::Json>& reply) {
            ++seen.failures;
            seen.error = error;
            seen.reply = reply;
        };
        return r;
    }

    // The overlay counts as shown only while a view with PBLoadingView::kTag is in the window's
    // hierarchy.
    bool overlayShown() const { return window->viewWithTag(PBLoadingView::kTag) != nullptr; }
    // Returns nullopt when no alert is visible, and an absent message as an empty string. It also
    // checks that every alert a request shows has no title and exactly one button.
    std::optional<std::string> alertText() const {
        auto alert = platform::AlertView::visibleAlert();
        if (!alert) return std::nullopt;
        EXPECT_EQ(alert->title(), std::nullopt);
        EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"确定"});
        return alert->message().value_or("");
    }
    // The predicate never holds, so the queue is pumped for the full 0.05 s. This lets replies and
    // completions queued with async run before the test looks.
    void settle() { platform::MainQueue::pumpUntil([] { return false; }, 0.05); }

    // Installs a renewal that answers `answer` and counts its calls.
    void installRenewal(bool answer) {
        // Answers on a later main-queue turn rather than inside the call, so code that waits for
        // the renewal sees it end asynchronously.
        PBLoginRenewal::install([this, answer](PBLoginRenewal::Completion done) {
            ++renewals;
            platform::MainQueue::async([done, answer] { done(answer); });
        });
    }

    platform::testing::TestContext context;
    std::shared_ptr<platform::Window> window;
    // The same object is handed to HttpTransport::setShared in SetUp, so tests answer requests
    // through this pointer.
    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
    // Incremented by the parameters lambda on each send of the fixture's requests.
    int gathered = 0;
    // Incremented once per renewal the request asks for; tests compare it to show that a repeat
    // never renews a second time.
    int renewals = 0;
};

// The overlay is up as soon as the request is sent and is gone after the reply. PBReplyResult
// picks the "Result" member out of the reply the success callback received.
TEST_F(PBRequestTest, SuccessTakesTheOverlayDownAndHandsOverTheReply) {
    Seen seen;
    auto screen = std::make_shared<platform::ViewController>();
    PBSendRequest(screen, request(seen));
    EXPECT_TRUE(overlayShown());
    // StatusCode 1 is the form every success reply in these tests takes.
    ASSERT_TRUE(transport->replyJson(kPath, {{"StatusCode", 1}, {"Result", {{"Id", 7}}}}));
    settle();
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(seen.successes, 1);
    ASSERT_TRUE(seen.reply);
    EXPECT_EQ(PBReplyResult(*seen.reply), platform::Json({{"Id", 7}}));
    EXPECT_EQ(alertText(), std::nullopt);
}

// Each failure shows at most one message, in the fixed order of precedence.
TEST_F(PBRequestTest, FailuresShowTheirMessageInOrder) {
    // Each case pairs a way of answering with the alert text expected, or nullopt when that text
    // may vary or must not appear.
    struct Case {
        const char* name;
        std::function<void(ScriptedTransport&)> answer;
        std::optional<std::string> message;
    };
    const std::vector<Case> cases = {
        {"time-out", [](ScriptedTransport& t) { t.timeOut(kPath); }, "请求超时"},
        {"error text", [](ScriptedTransport& t) { t.reply(kPath, 500, ""); }, "服务器错误"},
        {"server message",
         [](ScriptedTransport& t) { t.replyJson(kPath, {{"StatusCode", 0}, {"Message", "余额不足"}}); }, "余额不足"},
        {"empty message", [](ScriptedTransport& t) { t.replyJson(kPath, {{"StatusCode", 0}, {"Message", ""}}); },
         std::nullopt},
        {"no connection", [](ScriptedTransport& t) { t.failConnection(kPath); }, std::nullopt},
    };
    // Alerts are reset and a fresh screen made per case, so one case's alert is never read as the
    // next one's.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::AlertView::resetForTests();
        Seen seen;
        auto screen = std::make_shared<platform::ViewController>();
        PBSendRequest(screen, request(seen));
        c.answer(*transport);
        settle();
        EXPECT_FALSE(overlayShown());
        EXPECT_EQ(seen.successes, 0);
        EXPECT_EQ(seen.failures, 1);
        // For the nullopt cases any alert is tolerated, as long as its message is not empty.
        if (c.message) {
            EXPECT_EQ(alertText(), c.message);
        } else if (auto shown = alertText()) {
            // "no connection" may carry an error text of its own; an empty message never shows.
            EXPECT_FALSE(shown->empty());
        }
    }
}

// With no overlay text there is no overlay at all. silentFailure suppresses the alert, yet the
// failure callback still runs once.
TEST_F(PBRequestTest, SilentFailureShowsNothingButStillReports) {
    Seen seen;
    auto screen = std::make_shared<platform::ViewController>();
    auto r = request(seen, std::nullopt);
    r.silentFailure = true;
    PBSendRequest(screen, std::move(r));
    EXPECT_FALSE(overlayShown());
    transport->replyJson(kPath, {{"StatusCode", 0}, {"Message", "失败"}});
    settle();
    EXPECT_EQ(seen.failures, 1);
    EXPECT_EQ(alertText(), std::nullopt);
}

// A first 401 triggers one renewal that answers true, and the request is sent again with freshly
// gathered parameters and no alert. The second 401 then shows its text and reaches the failure
// callback.
TEST_F(PBRequestTest, A401RenewsOnceAndRepeatsWithParametersGatheredAgain) {
    installRenewal(true);
    Seen seen;
    auto screen = std::make_shared<platform::ViewController>();
    PBSendRequest(screen, request(seen));
    EXPECT_EQ(ScriptedTransport::parametersOf(*transport->pendingRequest(kPath)).at("n"), "1");
    transport->reply(kPath, 401, "");
    settle();
    EXPECT_EQ(renewals, 1);
    ASSERT_TRUE(transport->hasPending(kPath));
    EXPECT_EQ(ScriptedTransport::parametersOf(*transport->pendingRequest(kPath)).at("n"), "2");
    EXPECT_EQ(alertText(), std::nullopt);

    // A 401 on the repeat is an ordinary failure: its text, and no second renewal.
    transport->reply(kPath, 401, "");
    settle();
    EXPECT_EQ(renewals, 1);
    EXPECT_FALSE(transport->hasPending(kPath));
    EXPECT_EQ(alertText(), "授权过期");
    EXPECT_EQ(seen.failures, 1);
}

// When the renewal answers false, the request ends with neither callback, no alert and nothing
// left pending.
TEST_F(PBRequestTest, AFailedRenewalEndsQuietly) {
    installRenewal(false);
    Seen seen;
    auto screen = std::make_shared<platform::ViewController>();
    PBSendRequest(screen, request(seen));
    transport->reply(kPath, 401, "");
    settle();
    EXPECT_EQ(renewals, 1);
    EXPECT_FALSE(transport->hasPending(kPath));
    EXPECT_EQ(seen.successes + seen.failures, 0);
    EXPECT_EQ(alertText(), std::nullopt);
}

// With the departure a second 401 ends the request quietly, also after the
// screen went; other failures of the repeat still show their text.
TEST_F(PBRequestTest, AQuietRepeatShowsNothingForASecond401Only) {
    // The renewal answers true in every case, so each first 401 leads to exactly one repeat.
    installRenewal(true);
    struct Case {
        const char* name;
        bool leave;  // the screen goes before the repeat's answer
        long status;
        std::optional<std::string> alert;
        int failures;
    };
    // Failures drop to 0 when the screen is gone, because no callback runs then.
    // alertsWithoutScreen still lets the 500 text show without a screen.
    const std::vector<Case> cases = {
        {"401", false, 401, std::nullopt, 1},
        {"401, screen gone", true, 401, std::nullopt, 0},
        {"500", false, 500, "服务器错误", 1},
        {"500, screen gone", true, 500, "服务器错误", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::AlertView::resetForTests();
        // The renewal is installed once for the whole loop, so its counter is reset by hand for
        // each case.
        renewals = 0;
        Seen seen;
        auto screen = std::make_shared<platform::ViewController>();
        auto r = request(seen);
        // silentRepeated401 makes a 401 on the repeat end quietly. The other two flags keep alerts
        // showing after the screen goes and keep the renewal from holding the screen.
        r.silentRepeated401 = true;
        r.alertsWithoutScreen = true;
        r.weakRenewal = true;
        PBSendRequest(screen, std::move(r));
        transport->reply(kPath, 401, "");
        settle();
        EXPECT_EQ(alertText(), std::nullopt) << "the first 401 renews";
        ASSERT_TRUE(transport->hasPending(kPath));
        // Dropping the screen between the first and second reply tests the repeat's answer without
        // a screen.
        if (c.leave) screen.reset();
        transport->reply(kPath, c.status, "");
        settle();
        EXPECT_EQ(renewals, 1);
        EXPECT_FALSE(transport->hasPending(kPath));
        EXPECT_EQ(alertText(), c.alert);
        EXPECT_EQ(seen.failures, c.failures);
    }
}

// The renewal holds its completion so the screen can be dropped before it answers false.
// renewalFailed runs only while the screen lives, and in neither case does success or failure run.
TEST_F(PBRequestTest, AFailedRenewalIsReportedWhileTheScreenLives) {
    for (bool leave : {false, true}) {
        SCOPED_TRACE(leave ? "screen gone" : "screen shown");
        PBLoginRenewal::Completion pending;
        // Capturing pending by reference means the completion lives in this loop iteration; the
        // next install replaces the lambda.
        PBLoginRenewal::install([&pending](PBLoginRenewal::Completion done) { pending = std::move(done); });
        Seen seen;
        int renewalFailures = 0;
        auto screen = std::make_shared<platform::ViewController>();
        auto r = request(seen);
        r.weakRenewal = true;
        r.renewalFailed = [&renewalFailures] { ++renewalFailures; };
        PBSendRequest(screen, std::move(r));
        transport->reply(kPath, 401, "");
        settle();
        ASSERT_TRUE(pending);
        EXPECT_EQ(renewalFailures, 0);
        if (leave) screen.reset();
        pending(false);
        settle();
        EXPECT_EQ(renewalFailures, leave ? 0 : 1);
        EXPECT_EQ(seen.successes + seen.failures, 0);
        EXPECT_FALSE(transport->hasPending(kPath));
        EXPECT_EQ(alertText(), std::nullopt);
    }
}

// This relies on no renewal being installed, which holds because each TearDown installs nullptr.
// The answer false must arrive on a later queue turn, not inside renew.
TEST_F(PBRequestTest, WithoutAnInstalledRenewalTheAnswerIsNoAndComesLater) {
    bool answered = false;
    std::optional<bool> answer;
    PBLoginRenewal::renew([&](bool ok) {
        answered = true;
        answer = ok;
    });
    EXPECT_FALSE(answered);
    settle();
    EXPECT_EQ(answer, false);
}

// The default renewal keeps the screen alive while it runs. Once the completion is dropped the
// screen is released, and the repeat's success finds no screen and calls nothing.
TEST_F(PBRequestTest, ARenewalRepeatsEvenAfterTheScreenWasLeft) {
    PBLoginRenewal::Completion pending;
    PBLoginRenewal::install([&pending](PBLoginRenewal::Completion done) { pending = std::move(done); });
    Seen seen;
    auto screen = std::make_shared<platform::ViewController>();
    PBSendRequest(screen, request(seen));
    transport->reply(kPath, 401, "");
    settle();
    ASSERT_TRUE(pending);
    std::weak_ptr<platform::ViewController> left = screen;
    screen.reset();  // left while the renewal runs: the renewal holds it
    EXPECT_FALSE(left.expired());
    pending(true);
    // Releasing the held completion is what lets the screen expire. Without this line,
    // left.expired() below would not become true.
    pending = nullptr;
    settle();
    // The repeat is sent, but its reply finds the screen gone and changes nothing.
    ASSERT_TRUE(transport->hasPending(kPath));
    EXPECT_TRUE(left.expired());
    transport->replyJson(kPath, {{"StatusCode", 1}, {"Result", 1}});
    settle();
    EXPECT_EQ(seen.successes, 0);
}

// holdsScreen keeps one screen alive until its reply. The other request's screen is truly gone, so
// its failure only removes its overlay: no alert and no callback.
TEST_F(PBRequestTest, AReplyForAScreenThatIsGoneOnlyTakesTheOverlayDown) {
    Seen held, weak;
    auto kept = std::make_shared<platform::ViewController>();
    auto gone = std::make_shared<platform::ViewController>();
    // The held request has no overlay, so overlayShown below reflects only the weak request's
    // overlay.
    auto heldRequest = request(held, std::nullopt);
    heldRequest.holdsScreen = true;
    heldRequest.path = "v1/test/held";
    PBSendRequest(kept, std::move(heldRequest));
    PBSendRequest(gone, request(weak));
    std::weak_ptr<platform::ViewController> keptWeak = kept;
    kept.reset();
    gone.reset();
    EXPECT_FALSE(keptWeak.expired());  // the completion holds it

    transport->replyJson(kPath, {{"StatusCode", 0}, {"Message", "失败"}});
    transport->replyJson("v1/test/held", {{"StatusCode", 1}});
    settle();
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(weak.successes + weak.failures, 0);
    EXPECT_EQ(alertText(), std::nullopt);
    EXPECT_EQ(held.successes, 1);
    // After the held request's reply, nothing keeps the screen alive any more.
    EXPECT_TRUE(keptWeak.expired());
}

// The weak form of the renewal repeats nothing once the screen has gone; the
// held form repeats whatever became of the screen.
TEST_F(PBRequestTest, AWeakRenewalRepeatsOnlyWhileTheScreenLives) {
    // repeats says whether a repeat is expected. ownRepeat installs a repeat callback, and then
    // that callback rather than a new transport request shows that a repeat happened.
    struct Case {
        const char* name;
        bool weak;
        bool leave;
        bool ownRepeat;
        bool repeats;
    };
    const std::vector<Case> cases = {
        {"weak, screen shown", true, false, false, true},
        {"weak, screen gone", true, true, false, false},
        {"weak, screen gone, own repeat", true, true, true, false},
        {"weak, screen shown, own repeat", true, false, true, true},
        {"held, screen gone", false, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PBLoginRenewal::Completion pending;
        PBLoginRenewal::install([&pending](PBLoginRenewal::Completion done) { pending = std::move(done); });
        Seen seen;
        int ownRepeats = 0;
        auto screen = std::make_shared<platform::ViewController>();
        auto r = request(seen, std::nullopt);
        r.weakRenewal = c.weak;
        if (c.ownRepeat) r.repeat = [&ownRepeats] { ++ownRepeats; };
        PBSendRequest(screen, std::move(r));
        transport->reply(kPath, 401, "");
        settle();
        ASSERT_TRUE(pending);
        std::weak_ptr<platform::ViewController> watched = screen;
        if (c.leave) screen.reset();
        // Only the weak form lets the screen go while renewing; the held form keeps it alive even
        // after the test drops its pointer.
        EXPECT_EQ(watched.expired(), c.leave && c.weak);
        pending(true);
        pending = nullptr;
        settle();
        // A repeat is counted through the own callback when one is set, otherwise through a
        // request pending at the path.
        int repeats = c.ownRepeat ? ownRepeats : (transport->hasPending(kPath) ? 1 : 0);
        EXPECT_EQ(repeats, c.repeats ? 1 : 0);
        // Any repeat still pending is failed and the queue pumped, so the next case starts with
        // nothing pending. Its alert is then cleared.
        if (transport->hasPending(kPath)) transport->failConnection(kPath);
        settle();
        platform::AlertView::resetForTests();
    }
}

// A reply that finds its screen gone: with the departure the failure's alert
// still shows, yet no callback runs and nothing is renewed.
TEST_F(PBRequestTest, AFailureAfterTheScreenHasGoneShowsItsAlertOnly) {
    // A renewal answering true is installed so that the 401 case would show it, had it renewed;
    // renewals staying 0 shows it did not.
    installRenewal(true);
    struct Case {
        const char* name;
        bool alertsWithoutScreen;
        bool silent;
        std::function<void(ScriptedTransport&)> answer;
        std::optional<std::string> alert;
    };
    const std::vector<Case> cases = {
        {"time-out", true, false, [](ScriptedTransport& t) { t.timeOut(kPath); }, "请求超时"},
        {"error text", true, false, [](ScriptedTransport& t) { t.reply(kPath, 500, ""); }, "服务器错误"},
        {"server message", true, false,
         [](ScriptedTransport& t) { t.replyJson(kPath, {{"StatusCode", 0}, {"Message", "银行卡不存在"}}); },
         "银行卡不存在"},
        {"401: no alert, no renewal", true, false, [](ScriptedTransport& t) { t.reply(kPath, 401, ""); },
         std::nullopt},
        {"silent request", true, true, [](ScriptedTransport& t) { t.timeOut(kPath); }, std::nullopt},
        {"without the departure", false, false, [](ScriptedTransport& t) { t.timeOut(kPath); }, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::AlertView::resetForTests();
        Seen seen;
        int completed = 0, answered = 0;
        auto screen = std::make_shared<platform::ViewController>();
        auto r = request(seen);
        r.alertsWithoutScreen = c.alertsWithoutScreen;
        r.silentFailure = c.silent;
        r.completed = [&completed] { ++completed; };
        r.answered = [&answered](const std::optional<platform::Json>&) { ++answered; };
        PBSendRequest(screen, std::move(r));
        // The screen is dropped right after sending, so every reply here finds it gone.
        screen.reset();
        c.answer(*transport);
        settle();
        EXPECT_FALSE(overlayShown());
        EXPECT_EQ(alertText(), c.alert);
        // With the screen gone, none of the four callbacks run, not even completed or answered.
        EXPECT_EQ(seen.successes + seen.failures + completed + answered, 0);
        EXPECT_EQ(renewals, 0);
        EXPECT_FALSE(transport->hasPending(kPath));
    }
}

// A reply the screen calls stale takes the overlay down and ends with
// `completed`, whatever it says.
TEST_F(PBRequestTest, AStaleReplyOnlyEndsTheRequest) {
    // isStale answers true, so every kind of reply, even a 401, only removes the overlay and runs
    // completed once. checkResult is never consulted.
    installRenewal(true);
    struct Case {
        const char* name;
        std::function<void(ScriptedTransport&)> answer;
    };
    const std::vector<Case> cases = {
        {"success", [](ScriptedTransport& t) { t.replyJson(kPath, {{"StatusCode", 1}, {"Result", 5}}); }},
        {"server message",
         [](ScriptedTransport& t) { t.replyJson(kPath, {{"StatusCode", 0}, {"Message", "失败"}}); }},
        {"time-out", [](ScriptedTransport& t) { t.timeOut(kPath); }},
        {"401", [](ScriptedTransport& t) { t.reply(kPath, 401, ""); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::AlertView::resetForTests();
        Seen seen;
        int completed = 0, answered = 0, checked = 0;
        auto screen = std::make_shared<platform::ViewController>();
        auto r = request(seen);
        r.isStale = [] { return true; };
        r.checkResult = [&checked](const platform::Json&) { return ++checked, true; };
        r.completed = [&completed] { ++completed; };
        r.answered = [&answered](const std::optional<platform::Json>&) { ++answered; };
        PBSendRequest(screen, std::move(r));
        c.answer(*transport);
        settle();
        EXPECT_FALSE(overlayShown());
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(seen.successes + seen.failures + answered + checked, 0);
        EXPECT_EQ(alertText(), std::nullopt);
        EXPECT_EQ(renewals, 0);
    }
}

// A load superseded while the login was being renewed is not sent again; a
// current one is.
TEST_F(PBRequestTest, ARenewalRepeatsNothingThatTurnedStaleMeanwhile) {
    // Staleness is decided only after the 401, while the renewal is pending. That checks that the
    // renewal asks again before repeating.
    for (bool staleByThen : {false, true}) {
        SCOPED_TRACE(staleByThen ? "stale by then" : "still current");
        PBLoginRenewal::Completion pending;
        PBLoginRenewal::install([&pending](PBLoginRenewal::Completion done) { pending = std::move(done); });
        bool stale = false;
        int completed = 0;
        Seen seen;
        auto screen = std::make_shared<platform::ViewController>();
        auto r = request(seen, std::nullopt);
        r.isStale = [&stale] { return stale; };
        r.completed = [&completed] { ++completed; };
        PBSendRequest(screen, std::move(r));
        transport->reply(kPath, 401, "");
        settle();
        // completed has already run once at the 401, before the renewal answers; a repeat that
        // succeeds later adds a success but is not counted here.
        EXPECT_EQ(completed, 1);  // a pull-down ends before the renewal answers
        ASSERT_TRUE(pending);
        stale = staleByThen;
        pending(true);
        settle();
        // A request that turned stale while renewing is not sent again.
        EXPECT_EQ(transport->hasPending(kPath), !staleByThen);
        if (transport->hasPending(kPath)) transport->replyJson(kPath, {{"StatusCode", 1}, {"Result", 2}});
        settle();
        EXPECT_EQ(seen.successes, staleByThen ? 0 : 1);
    }
}

// A success whose "Result" the screen refuses is what a body that is not JSON is.
TEST_F(PBRequestTest, ARefusedResultIsHandledAsAnUnreadableBody) {
    // What the client itself gives for a body that is not JSON.
    Seen unreadable;
    // Establishes the baseline: a 200 body that is not JSON fails with the client's own error, and
    // its description is the alert. Later cases compare against this error.
    auto first = std::make_shared<platform::ViewController>();
    PBSendRequest(first, request(unreadable, std::nullopt));
    transport->reply(kPath, 200, "<html>");
    settle();
    ASSERT_TRUE(unreadable.error);
    ASSERT_EQ(alertText(), unreadable.error->description);
    platform::AlertView::resetForTests();

    struct Case {
        const char* name;
        platform::Json reply;
        bool silent;
        bool accepted;
        std::optional<platform::Json> result;  // what the check is given
    };
    // result is what checkResult must receive. It is a null Json when "Result" is absent, and
    // nullopt when a StatusCode 0 reply is never checked.
    const std::vector<Case> cases = {
        {"refused", {{"StatusCode", 1}, {"Result", "not a list"}}, false, false, platform::Json("not a list")},
        {"refused, silent", {{"StatusCode", 1}, {"Result", {{"a", 1}}}}, true, false, platform::Json({{"a", 1}})},
        {"no Result", {{"StatusCode", 1}}, false, false, platform::Json()},
        {"accepted", {{"StatusCode", 1}, {"Result", platform::Json::array()}}, false, true, platform::Json::array()},
        {"a failure is not checked", {{"StatusCode", 0}, {"Message", "失败"}}, false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::AlertView::resetForTests();
        Seen seen;
        std::optional<platform::Json> checked;
        // The outer optional tells "answered never ran" apart from "answered ran with no reply".
        std::optional<std::optional<platform::Json>> answered;
        int completed = 0;
        auto screen = std::make_shared<platform::ViewController>();
        auto r = request(seen);
        r.silentFailure = c.silent;
        r.checkResult = [&checked, accept = c.accepted](const platform::Json& result) {
            checked = result;
            return accept;
        };
        r.answered = [&answered](const std::optional<platform::Json>& reply) { answered = reply; };
        r.completed = [&completed] { ++completed; };
        PBSendRequest(screen, std::move(r));
        transport->replyJson(kPath, c.reply);
        settle();
        EXPECT_FALSE(overlayShown());
        EXPECT_EQ(checked, c.result);
        EXPECT_EQ(completed, 1);
        ASSERT_TRUE(answered);
        if (c.accepted) {
            EXPECT_EQ(seen.successes, 1);
            EXPECT_EQ(alertText(), std::nullopt);
            continue;
        }
        EXPECT_EQ(seen.successes, 0);
        EXPECT_EQ(seen.failures, 1);
        // A StatusCode 0 reply is never checked and fails as usual, so the comparisons below apply
        // only to refused results.
        if (!c.result) continue;  // an ordinary failure
        // The screen hears the client's own error, and no reply.
        EXPECT_EQ(seen.error, unreadable.error);
        EXPECT_EQ(seen.reply, std::nullopt);
        EXPECT_EQ(*answered, std::nullopt);
        // A silent request still reports the client's error to failure but shows no alert.
        EXPECT_EQ(alertText(), c.silent ? std::nullopt : unreadable.error->description);
    }
}

// Once the screen has gone, neither the staleness test nor the reply check is
// asked: both may read the screen.
TEST_F(PBRequestTest, AGoneScreenIsNeverAskedAboutItsReply) {
    // One counter serves both callbacks, so a single call to either makes the test fail.
    int asked = 0;
    Seen seen;
    auto screen = std::make_shared<platform::ViewController>();
    auto r = request(seen);
    r.isStale = [&asked] { return ++asked, false; };
    r.checkResult = [&asked](const platform::Json&) { return ++asked, false; };
    r.alertsWithoutScreen = true;
    int keptReplies = 0;
    // successWithoutScreen receives the success reply once the screen has gone, in place of the
    // callbacks that would need it.
    r.successWithoutScreen = [&keptReplies](const platform::Json&) { ++keptReplies; };
    PBSendRequest(screen, std::move(r));
    screen.reset();
    transport->replyJson(kPath, {{"StatusCode", 1}, {"Result", 1}});
    settle();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(keptReplies, 1);
    EXPECT_EQ(alertText(), std::nullopt);
}

}  // namespace
