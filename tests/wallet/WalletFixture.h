#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/AppStart.h"
#include "kit/PBBaseNavigationVC.h"
#include "kit/PBLoadingView.h"
#include "kit/PBRequest.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/Screen.h"
#include "platform/testing/Driver.h"
#include "platform/testing/TestContext.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "services/api/BaseAPIRequest.h"
#include "services/api/HttpTransport.h"
#include "services/api/ScriptedTransport.h"
#include "services/records/PVADatabaseManager.h"
#include "services/records/UserInfo.h"

inline constexpr const char* kCoinsPath = "v1/user/getUserCoins";
inline constexpr const char* kGoldPath = "v1/user/getUserGold";
inline constexpr const char* kUsableCoinsPath = "v1/userBankWithdrawals/getUsableIntegral";
inline constexpr const char* kUsableGoldPath = "v1/userBankWithdrawals/getUsableGold";
inline constexpr const char* kBankListPath = "v1/userBankInfo/getBankInfoByUid";
inline constexpr const char* kRemoveBankPath = "v1/userBankInfo/removeBank";
inline constexpr const char* kBankTypePath = "v1/userBankInfo/getBankType";
inline constexpr const char* kAddBankPath = "v1/userBankInfo/addBankInfo";
inline constexpr const char* kModifyBankPath = "v1/userBankInfo/modifyBankInfo";
inline constexpr const char* kLoginPath = "v1/user/login";
inline constexpr const char* kApplyByCoinsPath = "v1/userBankWithdrawals/applyCashByCoins";
inline constexpr const char* kApplyByGoldPath = "v1/userBankWithdrawals/applyCashByGold";
inline constexpr const char* kWithdrawalsListPath = "v1/userBankWithdrawals/withdrawalsList";

// A successful reply envelope with this "Result".
inline platform::Json okReply(platform::Json result) {
    return {{"StatusCode", 1}, {"Message", ""}, {"Result", std::move(result)}};
}

inline platform::Json bankCard(platform::Json id, platform::Json bankType, const std::string& branch,
                               const std::string& holder, const std::string& number) {
    return {{"Id", std::move(id)},
            {"BankType", std::move(bankType)},
            {"RegBank", branch},
            {"UserName", holder},
            {"CardNumber", number}};
}

// Two cards of different banks.
inline platform::Json twoCards() {
    return platform::Json::array({bankCard(3001, 4, "科技园支行", "演示用户", "6222024000123456788"),
                                  bankCard(3002, 2, "南山支行", "演示用户", "6214837555012347")});
}

// The five banks the server offers, in the table's order.
inline platform::Json fiveBanks() {
    platform::Json banks = platform::Json::array();
    const int codes[] = {1, 2, 4, 8, 12};
    const char* names[] = {"中国建设银行", "中国招商银行", "中国工商银行", "中国农业银行", "农村商业银行"};
    for (int i = 0; i < 5; ++i) banks.push_back({{"Id", codes[i]}, {"Name", names[i]}});
    return banks;
}

// A fresh platform and database, a logged-in user, requests held by a scripted
// transport under the real client, and a window whose bar-less navigation
// controller holds the screen under test.
class WalletTest : public ::testing::Test {
protected:
    void SetUp() override {
        PVADatabaseManager::resetForTests();
        BaseAPIRequest::resetForTests();
        HttpTransport::setShared(transport);
        // Key from the start, as the app's window is when a screen opens.
        window = platform::Window::create(platform::Screen::main().bounds());
        window->makeKeyAndVisible();
        logIn();
    }
    void TearDown() override {
        PBLoginRenewal::install(nullptr);
        HttpTransport::setShared(nullptr);
        BaseAPIRequest::resetForTests();
        PVADatabaseManager::resetForTests();
    }

    static void logIn(const std::string& token = "token-1") {
        UserInfo user;
        user.mUserId = "10001";
        user.mUserMobile = "13800138000";
        user.mUserPassword = "dc3949ba59abbe56";
        user.mUserName = "演示用户";
        user.mUserAuth = token;
        user.mUserLogin = 1;
        ASSERT_TRUE(user.saveItem());
    }

    // `root` in the key window, inside a bar-less navigation controller.
    template <class Root>
    std::shared_ptr<Root> show(std::shared_ptr<Root> root) {
        nav = platform::NavigationController::initWithRootViewController<PBBaseNavigationVC>(root);
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        driver.pump();
        return root;
    }

    // The app's side menu in the window, its row `row` tapped: the screen the
    // row opened sits at the root of the menu's new content stack.
    struct MenuOpened {
        std::shared_ptr<AppDelegate> app;
        std::shared_ptr<platform::SideMenuController> sideMenu;
        std::shared_ptr<platform::NavigationController> content;
    };
    MenuOpened openFromMenu(const std::string& row) {
        MenuOpened opened;
        opened.app = installAppDelegate(window);
        opened.sideMenu = startSideMenu(*opened.app, *window);
        if (!opened.sideMenu) return opened;
        opened.sideMenu->presentLeftMenuViewController();
        driver.pump();
        EXPECT_TRUE(driver.tapText(row)) << driver.lastFailure();
        opened.content = std::dynamic_pointer_cast<platform::NavigationController>(
            opened.sideMenu->contentViewController());
        if (opened.content) {
            EXPECT_TRUE(opened.content->navigationBarHidden());
            EXPECT_FALSE(opened.sideMenu->isMenuVisible());
        }
        return opened;
    }
    // The back arrow's button puts the tab bar back and opens the menu.
    void expectBackToMenu(const MenuOpened& opened) {
        ASSERT_TRUE(driver.tapAt({15, 42})) << driver.lastFailure();
        auto content =
            std::dynamic_pointer_cast<platform::NavigationController>(opened.sideMenu->contentViewController());
        ASSERT_TRUE(content);
        EXPECT_EQ(content->viewControllers().front(), opened.app->tabVC());
        EXPECT_TRUE(opened.sideMenu->isMenuVisible());
    }

    // A renewal standing in for the application delegate's: answers `answer`
    // on the next turn of the main queue and counts its calls.
    void installRenewal(bool answer) {
        PBLoginRenewal::install([this, answer](PBLoginRenewal::Completion done) {
            ++renewals;
            platform::MainQueue::async([done, answer] { done(answer); });
        });
    }

    // Lets answered requests reach the main queue.
    void settle() {
        platform::MainQueue::pumpUntil([] { return false; }, 0.05);
        driver.pump();
    }
    bool answer(const std::string& path, const platform::Json& body, long status = 200) {
        bool answered = transport->replyJson(path, body, status);
        settle();
        return answered;
    }
    bool answerOk(const std::string& path, platform::Json result) { return answer(path, okReply(std::move(result))); }
    bool answer401(const std::string& path) { return answer(path, {{"StatusCode", 0}}, 401); }
    bool timeOut(const std::string& path) {
        bool answered = transport->timeOut(path);
        settle();
        return answered;
    }

    size_t sent(const std::string& path) const {
        size_t n = 0;
        for (const auto& r : transport->history())
            if (ScriptedTransport::pathOf(r) == path) ++n;
        return n;
    }
    std::vector<std::map<std::string, std::string>> sentParameters(const std::string& path) const {
        std::vector<std::map<std::string, std::string>> out;
        for (const auto& r : transport->history())
            if (ScriptedTransport::pathOf(r) == path) out.push_back(ScriptedTransport::parametersOf(r));
        return out;
    }

    bool overlayShown() const { return window->viewWithTag(PBLoadingView::kTag) != nullptr; }
    std::string overlayTitle() const {
        auto overlay = std::dynamic_pointer_cast<PBLoadingView>(window->viewWithTag(PBLoadingView::kTag));
        return overlay && overlay->titleLabel() ? overlay->titleLabel()->text() : "<no overlay>";
    }
    // The message of the visible alert, checked to be the app's plain message alert.
    std::optional<std::string> shownMessage() const {
        auto alert = platform::AlertView::visibleAlert();
        if (!alert) return std::nullopt;
        EXPECT_EQ(alert->title(), std::nullopt);
        EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"确定"});
        return alert->message().value_or("");
    }
    // Answers the visible alert with "确定".
    void dismissMessage() {
        if (platform::AlertView::visibleAlert()) {
            EXPECT_TRUE(driver.tapAlertButton("确定"));
        }
    }

    platform::testing::TestContext context;
    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::NavigationController> nav;
    platform::testing::Driver driver;
    int renewals = 0;
};
