#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "kit/PBBaseNavigationVC.h"
#include "kit/PBLoadingView.h"
#include "kit/PBRequest.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SideMenuController.h"
#include "platform/ui/Window.h"
#include "platform/testing/Driver.h"
#include "platform/testing/TestContext.h"
#include "services/api/BaseAPIRequest.h"
#include "services/api/HttpTransport.h"
#include "services/api/ScriptedTransport.h"
#include "services/records/PVADatabaseManager.h"
#include "services/records/UserInfo.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/AppStart.h"

// The screen test with a window made at once for the screen under test.
class CommunityTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        window = platform::Window::create(platform::Screen::main().bounds());
    }

    // Shows `root` in the key window inside a bar-less navigation controller.
    template <class Root>
    std::shared_ptr<Root> show(std::shared_ptr<Root> root = std::make_shared<Root>()) {
        nav = platform::NavigationController::initWithRootViewController<PBBaseNavigationVC>(root);
        nav->setNavigationBarHidden(true);
        // Key first, as the app's window is long before a screen opens: the
        // first load's overlay goes on the key window.
        window->makeKeyAndVisible();
        window->setRootViewController(nav);
        driver.pump();
        return root;
    }

    // Stores the demo user as logged in, as a login would have.
    static void logIn(const std::string& userId = "10001") {
        UserInfo user;
        user.mUserId = userId;
        user.mUserMobile = "13800138000";
        user.mUserPassword = "dc3949ba59abbe56";
        user.mUserName = "演示用户";
        user.mUserAuth = "token-" + userId;
        user.mUserLogin = 1;
        ASSERT_TRUE(user.saveItem());
    }

    // Lets the main queue run what the transport posted, and the driver settle.
    void settle() { driver.pumpUntil([] { return false; }, 0.05); }

    bool answer(const std::string& path, const platform::Json& body, long status = 200) {
        bool answered = transport->replyJson(path, body, status);
        settle();
        return answered;
    }

    // The parameters of the last request of that path.
    std::map<std::string, std::string> lastParameters(const std::string& path) const {
        auto history = transport->history();
        for (auto it = history.rbegin(); it != history.rend(); ++it)
            if (ScriptedTransport::pathOf(*it) == path) return ScriptedTransport::parametersOf(*it);
        ADD_FAILURE() << "nothing sent to " << path;
        return {};
    }

    static platform::Json success(platform::Json result = nullptr) {
        platform::Json reply = {{"StatusCode", 1}, {"Message", ""}};
        if (!result.is_null()) reply["Result"] = std::move(result);
        return reply;
    }
};

// The app as after entering: the side menu over the tab bar, the menu open,
// so that a screen is opened from its row and its way back can be seen.
class CommunityMenuTest : public CommunityTest {
protected:
    void SetUp() override {
        CommunityTest::SetUp();
        app = installAppDelegate(window);
    }

    void enter() {
        sideMenu = startSideMenu(*app, *window);
        ASSERT_TRUE(sideMenu);
        sideMenu->presentLeftMenuViewController();
        driver.pump();
    }

    // The screen at the root of the side menu's content.
    std::shared_ptr<platform::ViewController> contentRoot() const {
        auto content = std::dynamic_pointer_cast<platform::NavigationController>(sideMenu->contentViewController());
        return content && !content->viewControllers().empty() ? content->viewControllers().front() : nullptr;
    }
    std::shared_ptr<platform::ViewController> contentTop() const {
        auto content = std::dynamic_pointer_cast<platform::NavigationController>(sideMenu->contentViewController());
        return content ? content->topViewController() : nullptr;
    }

    std::shared_ptr<AppDelegate> app;
    std::shared_ptr<platform::SideMenuController> sideMenu;
};
