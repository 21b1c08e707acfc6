/*
 * A shared gtest fixture for shell tests: it resets the database manager, the API request state
 * and both push services, then installs a ScriptedTransport as the shared HTTP transport so that
 * every request the app sends waits until a test answers it. Tests call launch() after SetUp() so
 * the transport is already in place for the launch's own requests. answer() replies to one path
 * and then settle() runs the main queue, and enterWithDefaultSplash() builds on both to get past
 * the splash. TearDown() detaches the transport before releasing it and also clears the installed
 * login renewal.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "kit/PBRequest.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/NavigationController.h"
#include "platform/services/PushServiceA.h"
#include "platform/services/PushServiceB.h"
#include "platform/ui/PageControl.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/core/Settings.h"
#include "platform/ui/SideMenuController.h"
#include "platform/ui/Window.h"
#include "platform/testing/Driver.h"
#include "platform/testing/TestContext.h"
#include "services/api/BaseAPIRequest.h"
#include "services/api/HttpTransport.h"
#include "services/api/ScriptedTransport.h"
#include "services/records/PVADatabaseManager.h"
#include "services/records/UserInfo.h"
#include "shell/PVASplashVC.h"
#include "shell/PVATabBarVC.h"

// These paths serve both answer(), to reply to a request, and sent(), to count the requests the
// app made.
inline constexpr const char* kGuideAds = "v1/ads/getGuidingAds";
inline constexpr const char* kLogin = "v1/user/login";
inline constexpr const char* kUserCoins = "v1/user/getUserCoins";

// The app launched on a fresh platform, its requests held by a scripted
// transport until the test answers them.
class ShellTest : public ::testing::Test {
protected:
    // The shared state is reset before the transport is installed, so data saved by an earlier
    // test cannot leak into this launch.
    void SetUp() override {
        PVADatabaseManager::resetForTests();
        BaseAPIRequest::resetForTests();
        platform::PushServiceA::resetForTests();
        platform::PushServiceB::resetForTests();
        HttpTransport::setShared(transport);
    }
    // The shared transport is cleared before the fixture's own pointer is released, so nothing
    // still reaches it through HttpTransport afterwards.
    void TearDown() override {
        HttpTransport::setShared(nullptr);
        transport.reset();
        PBLoginRenewal::install(nullptr);
        BaseAPIRequest::resetForTests();
        platform::PushServiceB::resetForTests();
        PVADatabaseManager::resetForTests();
    }

    // Stores a logged-in user the way the login screen leaves one.
    void logIn(const std::string& token = "token-1", int autoLogin = 0, const std::string& userId = "1001") {
        UserInfo user;
        user.mUserId = userId;
        user.mUserMobile = "13800138000";
        user.mUserPassword = "dca20a3ba16b09a7";
        user.mUserAuth = token;
        user.mUserAuto = autoLogin;
        user.mUserLogin = 1;
        // An ASSERT inside a void helper ends only logIn(), not the test, so a failed save lets
        // the caller carry on.
        ASSERT_TRUE(user.saveItem());
    }

    void launch(const char* profile = "375x667@2") {
        // The profile has to be set before the AppDelegate is made, so that its windows are sized
        // from it; driver.pump() then handles the launch's first pending work.
        platform::Screen::setProfile(platform::ScreenProfile::parse(profile));
        app = std::make_shared<AppDelegate>();
        platform::Application::shared().launch(app);
        driver.pump();
    }

    // Lets every hop of the answered requests reach the main queue.
    void settle() {
        // The predicate never turns true, so the queue runs for the whole 0.05 s, which gives
        // callbacks posted from other threads time to arrive before the driver pumps the UI.
        platform::MainQueue::pumpUntil([] { return false; }, 0.05);
        driver.pump();
    }

    bool answer(const std::string& path, const platform::Json& body, long status = 200) {
        bool answered = transport->replyJson(path, body, status);
        // The queue is settled even when replyJson returns false, so the caller gets the flag only
        // after pending work has run.
        settle();
        return answered;
    }

    // The guide ads answered with these paths; entering the splash shows the side menu.
    void enterWithDefaultSplash() {
        // A StatusCode of 1 with an empty Result array gives the splash nothing to show beyond its
        // default action button.
        ASSERT_TRUE(answer(kGuideAds, {{"StatusCode", 1}, {"Result", platform::Json::array()}}));
        ASSERT_TRUE(driver.tap(splash()->actionButton())) << driver.lastFailure();
        ASSERT_TRUE(app->sideMenu());
    }

    std::shared_ptr<PVASplashVC> splash() const {
        // The root is either the splash itself or a navigation controller with the splash on top;
        // anything else gives null.
        auto root = app->window()->rootViewController();
        if (auto shown = std::dynamic_pointer_cast<PVASplashVC>(root)) return shown;
        if (auto nav = std::dynamic_pointer_cast<platform::NavigationController>(root))
            return std::dynamic_pointer_cast<PVASplashVC>(nav->topViewController());
        return nullptr;
    }

    size_t sent(const std::string& path) const {
        size_t n = 0;
        // This counts every request in the transport's history that has this path, whether
        // answered or not.
        for (auto& request : transport->history())
            if (ScriptedTransport::pathOf(request) == path) ++n;
        return n;
    }

    // Members are built in declaration order, so the TestContext exists before the transport and
    // the driver and is destroyed after them.
    platform::testing::TestContext context;
    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
    std::shared_ptr<AppDelegate> app;
    platform::testing::Driver driver;
};
