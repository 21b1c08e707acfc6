/*
 * Tests drive the shared Application and the screen registry through a RecordingDelegate that
 * appends one line to an EventLog for each callback it receives. Each fixture test launches with a
 * new delegate through launch(), then uses take() to read and clear the log, so each comparison
 * sees only the lines written since the last take. Members are built in declaration order, so the
 * TestContext exists before the log and the app reference. Several tests check that
 * Application::reset() clears URLs, schemes, badge and status-bar state.
 */
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Window.h"
#include "platform/testing/TestContext.h"
#include "tests/platform/RecordingController.h"

using namespace platform;
using Lines = std::vector<std::string>;

namespace {

// Writes every event the application sends into a log.
class RecordingDelegate : public ApplicationDelegate {
public:
    // The delegate keeps its own handle to the fixture's log, and the tests read its lines back
    // through take().
    explicit RecordingDelegate(EventLog log) : log_(std::move(log)) {}

    bool didFinishLaunchingWithOptions(const Json& options) override {
        // With options {"key":1} this writes the line launch {"key":1}, the first line the
        // life-cycle test expects.
        log_->push_back("launch " + textValue(options));
        return true;
    }
    void applicationDidBecomeActive() override { log_->push_back("active"); }
    void applicationWillResignActive() override { log_->push_back("resign"); }
    void applicationDidEnterBackground() override { log_->push_back("background"); }
    void applicationWillEnterForeground() override { log_->push_back("foreground"); }
    void applicationWillTerminate() override { log_->push_back("terminate"); }
    bool handleOpenURL(const std::string& url) override {
        log_->push_back("url " + url);
        return url.starts_with("wx");
    }
    void didRegisterUserNotificationSettings(uint64_t types) override {
        log_->push_back("settings " + std::to_string(types));
    }
    void didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<uint8_t>& token) override {
        log_->push_back("token " + std::to_string(token.size()));
    }
    void didFailToRegisterForRemoteNotificationsWithError(const Error& error) override {
        // Only the error code is logged, so a failure with code 3010 is written as "token failed
        // 3010".
        log_->push_back("token failed " + std::to_string(error.code));
    }
    void didReceiveRemoteNotification(const Json& userInfo) override { log_->push_back("push " + userInfo.dump()); }

private:
    EventLog log_;
};

}  // namespace

class ApplicationTest : public ::testing::Test {
protected:
    platform::testing::TestContext context;
    // makeLog gives each test its own empty log.
    EventLog log = makeLog();
    // A reference taken before Application::reset() still reads the cleared state afterwards, as
    // the badge test shows.
    Application& app = Application::shared();

    // Options default to null. EXPECT_TRUE records a failure if launch refuses, but the delegate
    // is still returned so the caller can hold it; most tests drop it.
    std::shared_ptr<RecordingDelegate> launch(const Json& options = nullptr) {
        auto delegate = std::make_shared<RecordingDelegate>(log);
        EXPECT_TRUE(app.launch(delegate, options));
        return delegate;
    }
    // The log is copied, then cleared, so successive calls return separate slices. Tests call it
    // once after launch to throw away the launch and active lines.
    Lines take() {
        Lines out = *log;
        log->clear();
        return out;
    }
};

TEST_F(ApplicationTest, LifeCycleEventsReachTheDelegateAndObserversInTheSystemOrder) {
    Lines observed;
    for (auto* name : {kApplicationDidBecomeActiveNotification, kApplicationWillResignActiveNotification,
                       kApplicationDidEnterBackgroundNotification, kApplicationWillEnterForegroundNotification,
                       kApplicationWillTerminateNotification}) {
        // Every observer is keyed by this fixture and pushes the name of the notification it
        // received, so the list shows the order in which notifications were posted.
        NotificationCenter::addObserver(name, this, [&observed](const Notification& n) { observed.push_back(n.name); });
    }
    launch(Json{{"key", 1}});
    EXPECT_EQ(app.applicationState(), ApplicationState::Active);
    // No second "active" line is expected: asking to become active while already Active sends
    // nothing.
    app.becomeActive();  // already active: nothing
    // Going to the background from Active sends resign first and then background, which is why
    // "resign" comes before "background" in the expected lines.
    app.enterBackground();
    EXPECT_EQ(app.applicationState(), ApplicationState::Background);
    // The expected log has "active" right after "foreground", so returning to the foreground also
    // makes the app active again.
    app.enterForeground();
    app.resignActive();
    app.terminate();
    // The notifications match the delegate lines step for step except the launch line, which has
    // no notification among the five observed.
    EXPECT_EQ(take(), (Lines{"launch {\"key\":1}", "active", "resign", "background", "foreground", "active", "resign",
                             "terminate"}));
    EXPECT_EQ(observed, (Lines{kApplicationDidBecomeActiveNotification, kApplicationWillResignActiveNotification,
                               kApplicationDidEnterBackgroundNotification, kApplicationWillEnterForegroundNotification,
                               kApplicationDidBecomeActiveNotification, kApplicationWillResignActiveNotification,
                               kApplicationWillTerminateNotification}));
}

TEST_F(ApplicationTest, OutgoingURLsOpenOnlyForInstalledSchemes) {
    // With no schemes installed, https opens but an unknown scheme does not.
    EXPECT_TRUE(app.canOpenURL("https://example.com/a"));
    EXPECT_FALSE(app.canOpenURL("weixin://app/123"));
    EXPECT_FALSE(app.openURL("weixin://app/123"));
    // The scheme is installed in mixed case yet matches the lowercase URL below, and an uppercase
    // HTTP URL opens too, so scheme matching ignores case.
    app.installScheme("WeiXin");
    EXPECT_TRUE(app.openURL("weixin://app/123"));
    EXPECT_TRUE(app.openURL("HTTP://example.com"));
    // Text with no scheme is refused and does not appear in openedURLs.
    EXPECT_FALSE(app.openURL("no scheme here"));
    EXPECT_EQ(app.openedURLs(), (Lines{"weixin://app/123", "HTTP://example.com"}));
    // Replacing the set also removes the default http schemes, so https no longer opens
    // afterwards.
    app.setInstalledSchemes({"mqq"});
    EXPECT_FALSE(app.canOpenURL("https://example.com"));
    EXPECT_TRUE(app.canOpenURL("mqq://x"));
    // reset empties both the opened-URL list and the installed schemes.
    Application::reset();
    EXPECT_TRUE(Application::shared().openedURLs().empty());
    EXPECT_FALSE(Application::shared().canOpenURL("mqq://x"));
}

TEST_F(ApplicationTest, IncomingURLsAreAnsweredByTheDelegate) {
    // Before launch there is no delegate, so the call returns false and nothing is logged.
    EXPECT_FALSE(app.handleOpenURL("wx123://pay"));  // no delegate yet
    launch();
    take();
    // Only the URL reaches the delegate, and the delegate's answer is the result; the second
    // argument leaves no trace in the log.
    EXPECT_TRUE(app.handleOpenURL("wx123://pay", "com.tencent.xin"));
    EXPECT_FALSE(app.handleOpenURL("other://x"));
    EXPECT_EQ(take(), (Lines{"url wx123://pay", "url other://x"}));
}

TEST_F(ApplicationTest, DeviceTokensArriveOnlyAfterTheAppAskedForThem) {
    launch();
    take();
    // A token that arrives before registration is refused and never reaches the delegate.
    EXPECT_FALSE(app.deliverDeviceToken(std::vector<uint8_t>(32, 0xab)));
    app.registerForRemoteNotificationTypes(RemoteNotificationTypeBadge | RemoteNotificationTypeSound |
                                           RemoteNotificationTypeAlert);
    EXPECT_TRUE(app.isRegisteredForRemoteNotifications());
    // Badge, Sound and Alert combined give 7.
    EXPECT_EQ(app.enabledRemoteNotificationTypes(), 7u);
    EXPECT_TRUE(app.deliverDeviceToken(std::vector<uint8_t>(32, 0xab)));
    // Only the error's code reaches the log.
    EXPECT_TRUE(app.failRemoteNotificationRegistration({"push", 3010, "no"}));
    EXPECT_EQ(take(), (Lines{"token 32", "token failed 3010"}));
}

TEST_F(ApplicationTest, SettingsRegistrationIsAnsweredLaterOnTheMainQueue) {
    launch();
    take();
    // Alert on its own is 4, as the "settings 4" line shows.
    app.registerUserNotificationSettings(RemoteNotificationTypeAlert);
    // The answer is queued rather than delivered during the call, so it appears only after
    // MainQueue::pump().
    EXPECT_TRUE(take().empty());
    MainQueue::pump();
    EXPECT_EQ(take(), (Lines{"settings 4"}));
    // Registering notification settings does not count as registering for remote notifications;
    // registerForRemoteNotifications() does.
    EXPECT_FALSE(app.isRegisteredForRemoteNotifications());
    app.registerForRemoteNotifications();
    EXPECT_TRUE(app.isRegisteredForRemoteNotifications());
}

TEST_F(ApplicationTest, RemoteNotificationsReachThePlainHandlerAndReportNoData) {
    launch();
    take();
    // The payload is logged as compact JSON, and since only the plain handler exists the fetch
    // result stays NoData.
    app.deliverRemoteNotification(Json{{"aps", {{"badge", 2}}}});
    EXPECT_EQ(take(), (Lines{"push {\"aps\":{\"badge\":2}}"}));
    EXPECT_EQ(app.lastFetchResult(), BackgroundFetchResult::NoData);
}

TEST_F(ApplicationTest, BadgeAndStatusBarAreKeptUntilReset) {
    app.setApplicationIconBadgeNumber(5);
    app.setStatusBarStyle(StatusBarStyle::LightContent);
    app.setStatusBarHidden(true, true);
    EXPECT_EQ(app.applicationIconBadgeNumber(), 5);
    EXPECT_EQ(app.statusBarStyle(), StatusBarStyle::LightContent);
    EXPECT_TRUE(app.isStatusBarHidden());
    Application::reset();
    // After reset the badge is 0, the style is Default and the bar is visible again.
    EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
    EXPECT_EQ(app.statusBarStyle(), StatusBarStyle::Default);
    EXPECT_FALSE(app.isStatusBarHidden());
}

TEST_F(ApplicationTest, TheFrontScreenDecidesWhetherTheInterfaceTurns) {
    // A root controller that refuses every rotation.
    struct Fixed : ViewController {
        bool shouldAutorotate() override { return false; }
    };
    auto window = Window::create(Screen::main().bounds());
    window->setRootViewController(std::make_shared<Fixed>());
    window->makeKeyAndVisible();
    // The refused turn leaves the status bar orientation at Portrait.
    EXPECT_FALSE(app.rotateDevice(InterfaceOrientationLandscapeLeft));
    EXPECT_EQ(app.statusBarOrientation(), InterfaceOrientationPortrait);

    window->setRootViewController(std::make_shared<ViewController>());
    // A plain ViewController refuses upside-down but accepts a landscape turn, which moves the
    // status bar along with it.
    EXPECT_FALSE(app.rotateDevice(InterfaceOrientationPortraitUpsideDown));  // not supported by default
    EXPECT_TRUE(app.rotateDevice(InterfaceOrientationLandscapeRight));
    EXPECT_EQ(app.statusBarOrientation(), InterfaceOrientationLandscapeRight);
}

namespace {
class RegisteredScreen : public ViewController {};
// Registers the class under its own name, which the test below looks up without calling
// registerClass.
PAVO_REGISTER_SCREEN(RegisteredScreen);
}  // namespace

TEST(ScreenRegistryTest, CreatesRegisteredScreensByNameAndNothingForOthers) {
    auto made = ScreenRegistry::create("RegisteredScreen");
    ASSERT_NE(made, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<RegisteredScreen>(made), nullptr);
    // Each create call builds a new object instead of returning the one from before.
    EXPECT_NE(ScreenRegistry::create("RegisteredScreen"), made);  // a fresh screen each time
    EXPECT_EQ(ScreenRegistry::create("PVANoSuchVC"), nullptr);
    // Unknown and empty names both give null.
    EXPECT_EQ(ScreenRegistry::create(""), nullptr);

    ScreenRegistry::registerClass("PVALaterVC", [] { return std::make_shared<ViewController>(); });
    EXPECT_TRUE(ScreenRegistry::contains("PVALaterVC"));
    // After unregistering, the name yields null again.
    ScreenRegistry::unregisterClass("PVALaterVC");
    EXPECT_EQ(ScreenRegistry::create("PVALaterVC"), nullptr);
}
