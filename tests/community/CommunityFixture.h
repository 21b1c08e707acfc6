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

// A fresh platform and database, a scripted transport under the real API
// client, and a window for the screen under test.
class CommunityTest : public ::testing::Test {
protected:
    void SetUp() override {
        PVADatabaseManager::resetForTests();
        BaseAPIRequest::resetForTests();
        HttpTransport::setShared(transport);
        window = platform::Window::create(platform::Screen::main().bounds());
    }
    void TearDown() override {
        PBLoginRenewal::install(nullptr);
        HttpTransport::setShared(nullptr);
        BaseAPIRequest::resetForTests();
        PVADatabaseManager::resetForTests();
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

    // A renewal standing in for the application delegate's: answers `answer` later and counts its calls.
    void installRenewal(bool answer) {
        PBLoginRenewal::install([this, answer](PBLoginRenewal::Completion done) {
            ++renewals;
            platform::MainQueue::async([done, answer] { done(answer); });
        });
    }

    // Lets the main queue run what the transport posted.
    void settle() { driver.pumpUntil([] { return false; }, 0.05); }

    bool answer(const std::string& path, const platform::Json& body, long status = 200) {
        bool answered = transport->replyJson(path, body, status);
        settle();
        return answered;
    }

    bool overlayShown() const { return window->viewWithTag(PBLoadingView::kTag) != nullptr; }

    size_t sent(const std::string& path) const {
        size_t n = 0;
        for (const auto& r : transport->history())
            if (ScriptedTransport::pathOf(r) == path) ++n;
        return n;
    }

    // The parameters of the last request of that path.
    std::map<std::string, std::string> lastParameters(const std::string& path) const {
        auto history = transport->history();
        for (auto it = history.rbegin(); it != history.rend(); ++it)
            if (ScriptedTransport::pathOf(*it) == path) return ScriptedTransport::parametersOf(*it);
        ADD_FAILURE() << "nothing sent to " << path;
        return {};
    }

    // The message of the visible alert when it is the app's plain message alert.
    std::optional<std::string> shownMessage() const {
        auto alert = platform::AlertView::visibleAlert();
        if (!alert) return std::nullopt;
        EXPECT_EQ(alert->title(), std::nullopt);
        EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"确定"});
        return alert->message().value_or("");
    }

    static platform::Json success(platform::Json result = nullptr) {
        platform::Json reply = {{"StatusCode", 1}, {"Message", ""}};
        if (!result.is_null()) reply["Result"] = std::move(result);
        return reply;
    }

    platform::testing::TestContext context;
    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::NavigationController> nav;
    platform::testing::Driver driver;
    int renewals = 0;
};

// The app as after entering: the side menu over the tab bar, the menu open,
// so that a screen is opened from its row and its way back can be seen.
class CommunityMenuTest : public CommunityTest {
protected:
    void SetUp() override {
        CommunityTest::SetUp();
        app = std::make_shared<AppDelegate>();
        platform::Application::shared().setDelegate(app);
        app->setWindow(window);
    }

    void enter() {
        app->createSideMenu();
        window->makeKeyAndVisible();
        sideMenu = app->sideMenu();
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
