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

const std::string kPath = "v1/test/standard";

// What the callbacks of one request saw.
struct Seen {
    int successes = 0;
    int failures = 0;
    std::optional<platform::Json> reply;
    std::optional<platform::Error> error;
};

class PBRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = platform::Window::create(platform::Screen::main().bounds());
        window->setRootViewController(std::make_shared<platform::ViewController>());
        window->makeKeyAndVisible();
        BaseAPIRequest::resetForTests();
        HttpTransport::setShared(transport);
    }
    void TearDown() override {
        PBLoginRenewal::install(nullptr);
        HttpTransport::setShared(nullptr);
        BaseAPIRequest::resetForTests();
    }

    PBRequest request(Seen& seen, std::optional<std::string> overlay = "正在加载...") {
        PBRequest r;
        r.path = kPath;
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

    bool overlayShown() const { return window->viewWithTag(PBLoadingView::kTag) != nullptr; }
    std::optional<std::string> alertText() const {
        auto alert = platform::AlertView::visibleAlert();
        if (!alert) return std::nullopt;
        EXPECT_EQ(alert->title(), std::nullopt);
        EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"确定"});
        return alert->message().value_or("");
    }
    void settle() { platform::MainQueue::pumpUntil([] { return false; }, 0.05); }

    // Installs a renewal that answers `answer` and counts its calls.
    void installRenewal(bool answer) {
        PBLoginRenewal::install([this, answer](PBLoginRenewal::Completion done) {
            ++renewals;
            platform::MainQueue::async([done, answer] { done(answer); });
        });
    }

    platform::testing::TestContext context;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
    int gathered = 0;
    int renewals = 0;
};

TEST_F(PBRequestTest, SuccessTakesTheOverlayDownAndHandsOverTheReply) {
    Seen seen;
    auto screen = std::make_shared<platform::ViewController>();
    PBSendRequest(screen, request(seen));
    EXPECT_TRUE(overlayShown());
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
        if (c.message) {
            EXPECT_EQ(alertText(), c.message);
        } else if (auto shown = alertText()) {
            // "no connection" may carry an error text of its own; an empty message never shows.
            EXPECT_FALSE(shown->empty());
        }
    }
}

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

// Where a screen ends the repeat quietly, its 401 shows nothing; its other
// failures still show their text.
TEST_F(PBRequestTest, AQuietRepeatShowsNoAlertForItsOwn401Only) {
    struct Case {
        const char* name;
        long status;
        std::optional<std::string> alert;
    };
    const std::vector<Case> cases = {
        {"401 again", 401, std::nullopt},
        {"server error", 500, "服务器错误"},
    };
    installRenewal(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::AlertView::resetForTests();
        renewals = 0;
        Seen seen;
        auto screen = std::make_shared<platform::ViewController>();
        PBRequest r = request(seen);
        r.silentRepeated401 = true;
        PBSendRequest(screen, std::move(r));
        transport->reply(kPath, 401, "");
        settle();
        ASSERT_TRUE(transport->hasPending(kPath));
        EXPECT_EQ(alertText(), std::nullopt) << "the first 401 renews without an alert";
        transport->reply(kPath, c.status, "");
        settle();
        EXPECT_EQ(renewals, 1);
        EXPECT_FALSE(transport->hasPending(kPath));
        EXPECT_EQ(alertText(), c.alert);
        EXPECT_EQ(seen.failures, 1);
    }
}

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
    pending = nullptr;
    settle();
    // The repeat is sent, but its reply finds the screen gone and changes nothing.
    ASSERT_TRUE(transport->hasPending(kPath));
    EXPECT_TRUE(left.expired());
    transport->replyJson(kPath, {{"StatusCode", 1}, {"Result", 1}});
    settle();
    EXPECT_EQ(seen.successes, 0);
}

TEST_F(PBRequestTest, AReplyForAScreenThatIsGoneOnlyTakesTheOverlayDown) {
    Seen held, weak;
    auto kept = std::make_shared<platform::ViewController>();
    auto gone = std::make_shared<platform::ViewController>();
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
    EXPECT_TRUE(keptWeak.expired());
}

}  // namespace
