#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kit/PBBaseNavigationVC.h"
#include "kit/PBBaseVC.h"
#include "kit/PBLoadingView.h"
#include "kit/PBRequest.h"
#include "kit/StringExtension.h"
#include "platform/ui/AlertView.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/NavigationController.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Window.h"
#include "platform/testing/Driver.h"
#include "platform/testing/TestContext.h"
#include "services/api/BaseAPIRequest.h"
#include "services/api/HttpTransport.h"
#include "services/api/ScriptedTransport.h"
#include "services/records/PVADatabaseManager.h"
#include "services/records/PVADatabaseSession.h"
#include "services/records/PVADatabaseStatement.h"
#include "services/records/UserInfo.h"

// The six-per-em space (U+2006), which input cleaning removes.
inline const std::string kSixPerEm = "\u2006";

// The screen a pushed account screen returns to.
class AccountHomeVC : public PBBaseVC {
public:
    std::string className() const override { return "AccountHomeVC"; }
};

// A fresh platform and database, requests held by a scripted transport.
class AccountScreenTest : public ::testing::Test {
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

    // A new navigation stack: the home screen with `screen` pushed on it.
    template <class Screen>
    std::shared_ptr<Screen> openOnNewStack(std::shared_ptr<Screen> screen = std::make_shared<Screen>()) {
        home = std::make_shared<AccountHomeVC>();
        nav = platform::NavigationController::initWithRootViewController<PBBaseNavigationVC>(home);
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        nav->pushViewController(screen, true);
        driver.pump();
        return screen;
    }

    std::shared_ptr<platform::ViewController> topScreen() const { return nav ? nav->topViewController() : nullptr; }

    // A renewal standing in for the application delegate's: answers `answer` later and counts its calls.
    void installRenewal(bool answer) {
        PBLoginRenewal::install([this, answer](PBLoginRenewal::Completion done) {
            ++renewals;
            platform::MainQueue::async([done, answer] { done(answer); });
        });
    }

    // Lets the main queue run what the transport posted.
    void settle() {
        driver.pumpUntil([] { return false; }, 0.05);
    }

    bool overlayShown() const { return window->viewWithTag(PBLoadingView::kTag) != nullptr; }

    // The message of the visible alert when it is the app's plain message alert.
    std::optional<std::string> shownMessage() const {
        auto alert = platform::AlertView::visibleAlert();
        if (!alert) return std::nullopt;
        EXPECT_EQ(alert->title(), std::nullopt);
        EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"确定"});
        return alert->message().value_or("");
    }

    size_t sent(const std::string& path) const {
        size_t n = 0;
        for (const auto& r : transport->history())
            if (ScriptedTransport::pathOf(r) == path) ++n;
        return n;
    }

    // Stores a logged-in user as a login would have.
    static void storeLoggedInUser(const std::string& id = "10001", const std::string& mobile = "13800138000",
                                  const std::string& digest = passwordDigest("123456")) {
        UserInfo user;
        user.mUserId = id;
        user.mUserMobile = mobile;
        user.mUserPassword = digest;
        user.mUserName = "演示用户";
        user.mUserAuth = "token-" + id;
        user.mUserAuto = 1;
        user.mUserLogin = 1;
        ASSERT_TRUE(user.saveItem());
    }

    // Every later insert into or update of the user table fails, as on a full disk.
    static void breakUserWrites() {
        PVADatabaseSession session;
        ASSERT_TRUE(session);
        for (const char* sql :
             {"CREATE TRIGGER no_user_insert BEFORE INSERT ON tbl_userinfo BEGIN SELECT RAISE(ABORT, 'full'); END",
              "CREATE TRIGGER no_user_update BEFORE UPDATE ON tbl_userinfo BEGIN SELECT RAISE(ABORT, 'full'); END"}) {
            PVADatabaseStatement statement(session.handle(), sql);
            ASSERT_TRUE(statement.run()) << sql;
        }
    }

    static std::string passwordDigest(const std::string& password) { return MD5(password).substr(4, 16); }

    platform::testing::TestContext context;
    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<AccountHomeVC> home;
    std::shared_ptr<platform::NavigationController> nav;
    platform::testing::Driver driver;
    int renewals = 0;
};
