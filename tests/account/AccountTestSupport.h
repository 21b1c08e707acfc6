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
#include "tests/support/ScreenFixture.h"

// The six-per-em space (U+2006), which input cleaning removes.
inline const std::string kSixPerEm = "\u2006";

// The screen a pushed account screen returns to.
class AccountHomeVC : public PBBaseVC {
public:
    std::string className() const override { return "AccountHomeVC"; }
};

// The screen test with its window made at once; screens are pushed on a home screen.
class AccountScreenTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        window = platform::Window::create(platform::Screen::main().bounds());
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

    // Lets the main queue run what the transport posted, and the driver settle.
    void settle() { driver.pumpUntil([] { return false; }, 0.05); }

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

    std::shared_ptr<AccountHomeVC> home;
};
