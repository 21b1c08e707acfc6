/*
 * Drives the change-password screen through the UI as a user would, with a scripted transport
 * answering in place of the server. Each test starts the app's side menu on the test window,
 * optionally with a stored logged-in user (10001, 13800138000, password 123456). It then pushes
 * the screen onto the side menu's content stack. Tests type into the three fields found by
 * placeholder and tap the confirm button. They check the alert shown, what the transport holds
 * pending and the login state after a reply, with settle() letting the main queue deliver each
 * reply.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AccountTestSupport.h"
#include "account/PVAEditPasswordVC.h"
#include "account/PVAPasswordCell.h"
#include "account/PVAUserLoginVC.h"
#include "app/AppDelegate.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/SideMenuController.h"
#include "shell/PVATabBarVC.h"
#include "tests/support/AppStart.h"

namespace {

const std::string kEdit = "v1/user/editPassword";

class EditPasswordVCTest : public AccountScreenTest {
protected:
    void SetUp() override {
        AccountScreenTest::SetUp();
        // Must follow the base SetUp, which creates the window the delegate and the side menu in
        // open are built on.
        app = installAppDelegate(window);
    }

    // The settings screen's way in: the change pushed onto the side menu's content.
    void open(bool loggedIn = true) {
        // The user is stored before the side menu starts, so the app comes up logged in.
        if (loggedIn) storeLoggedInUser();
        sideMenu = startSideMenu(*app, *window);
        // nav is the side menu's content stack here, not one built by openOnNewStack; the tests
        // check it.
        nav = std::dynamic_pointer_cast<platform::NavigationController>(sideMenu->contentViewController());
        ASSERT_TRUE(nav);
        screen = std::make_shared<PVAEditPasswordVC>();
        nav->pushViewController(screen, true);
        driver.pump();
    }

    void fillIn(const std::string& oldPassword, const std::string& newPassword, const std::string& confirmation) {
        const std::pair<const char*, const std::string*> fields[] = {
            {"旧密码", &oldPassword}, {"新密码", &newPassword}, {"确认密码", &confirmation}};
        // A field given an empty string is left untouched, keeping only its placeholder.
        for (auto& [placeholder, text] : fields)
            if (!text->empty()) {
                // An ASSERT inside a helper only returns from fillIn; the calling test carries on.
                ASSERT_TRUE(driver.typeText(driver.findByText(placeholder), *text)) << driver.lastFailure();
            }
    }

    void tapChange() { ASSERT_TRUE(driver.tapText("确定修改")) << driver.lastFailure() << driver.printScreen(); }

    // Fills in a valid change and sends it.
    void sendChange() {
        fillIn("123456", "abc123", "abc123");
        tapChange();
        // The change must really have gone out, or the replies the tests script would have nothing
        // to answer.
        ASSERT_TRUE(transport->hasPending(kEdit));
    }

    std::shared_ptr<AppDelegate> app;
    std::shared_ptr<platform::SideMenuController> sideMenu;
    std::shared_ptr<PVAEditPasswordVC> screen;
};

TEST_F(EditPasswordVCTest, ShowsThreeSecureRows) {
    open();
    ASSERT_EQ(driver.findAll<PVAPasswordCell>().size(), 3u) << driver.printScreen();
    std::vector<std::shared_ptr<PVAPasswordCell>> cells;
    for (int64_t row = 0; row < 3; ++row) {
        // The index path is section 0, then the row; the cast yields null if the row holds another
        // cell type.
        cells.push_back(std::dynamic_pointer_cast<PVAPasswordCell>(screen->tableView->cellForRowAtIndexPath({0, row})));
        ASSERT_TRUE(cells.back());
    }
    const char* titles[] = {"旧 密 码：", "新 密 码：", "确认密码："};
    const char* placeholders[] = {"旧密码", "新密码", "确认密码"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(cells[i]->mTitleLabel->text(), titles[i]);
        EXPECT_EQ(cells[i]->mTextField->placeholder(), placeholders[i]);
        EXPECT_TRUE(cells[i]->mTextField->isSecureTextEntry());
        EXPECT_EQ(cells[i]->mTextField->keyboardType(), platform::KeyboardType::Default);
    }
    EXPECT_TRUE(driver.isShowing("修改密码"));
}

// The checks run in a fixed order and the first failing one speaks.
TEST_F(EditPasswordVCTest, ChecksRunInOrder) {
    struct Case {
        std::string oldPassword, newPassword, confirmation;
        std::optional<std::string> message;  // none: sent
    };
    // Cases follow the check order: old password missing (a lone six-per-em space counts, since
    // cleaning removes it), old too short, new missing, new too short, new equal to old even after
    // cleaning, confirmation missing, and confirmation with an ordinary space, which is not
    // removed and fails the format. Then a mismatch, and finally spaced input that cleans to
    // 123456 and abc123 and is sent.
    const std::vector<Case> cases = {
        {"", "", "", "请输入密码"},
        {kSixPerEm, "abc123", "abc123", "请输入密码"},
        {"abcde", "", "", "请输入6-18位的英文和数字"},
        {"123456", "", "", "请输入密码"},
        {"123456", "abc12", "", "请输入6-18位的英文和数字"},
        {"123456", "123456", "", "新旧密码不能一样"},
        {"123456", "123" + kSixPerEm + "456", "", "新旧密码不能一样"},
        {"123456", "abc123", "", "请输入确认密码"},
        {"123456", "abc123", "abc 123", "请输入6-18位的英文和数字"},
        {"123456", "abc123", "abc124", "确认密码输入不一致"},
        {"123" + kSixPerEm + "456", "abc123", "abc" + kSixPerEm + "123", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.oldPassword + "\" \"" + c.newPassword + "\" \"" + c.confirmation + "\"");
        // Each case starts without the previous case's alert, so shownMessage reads this case's.
        platform::AlertView::resetForTests();
        open();
        fillIn(c.oldPassword, c.newPassword, c.confirmation);
        tapChange();
        if (c.message) {
            EXPECT_EQ(shownMessage(), c.message);
            EXPECT_FALSE(transport->hasPending(kEdit));
            continue;
        }
        auto request = transport->pendingRequest(kEdit);
        ASSERT_TRUE(request);
        EXPECT_EQ(ScriptedTransport::parametersOf(*request),
                  (std::map<std::string, std::string>{{"mobile", "13800138000"},
                                                      {"password", passwordDigest("123456")},
                                                      {"newPassword", passwordDigest("abc123")}}));
        EXPECT_TRUE(driver.isShowing("修改中..."));
        // Failing the connection ends the pending request, so the next case starts with nothing
        // pending on kEdit.
        transport->failConnection(kEdit);
        settle();
    }
}

TEST_F(EditPasswordVCTest, SuccessAsksToLogInAgainThenLogsOut) {
    open();
    auto oldTabs = app->tabVC();
    sendChange();
    ASSERT_TRUE(transport->replyJson(kEdit, {{"StatusCode", 1}, {"Message", "密码修改成功"}}));
    settle();
    EXPECT_EQ(shownMessage(), "密码修改成功，请重新登录");
    // Logging out waits for the alert's button.
    EXPECT_TRUE(UserInfo::isLoginByOnly()) << "nothing happens before the button";

    ASSERT_TRUE(driver.tapAlertButton("确定"));
    EXPECT_FALSE(UserInfo::isLoginByOnly());
    // Logging out leaves the stored user's digest unchanged.
    EXPECT_EQ(UserInfo::initById("10001")->mUserPassword, passwordDigest("123456"))
        << "the old digest stays until the next login";
    // A new tab controller becomes the content's root, with the login screen pushed on top.
    ASSERT_NE(app->tabVC(), oldTabs);
    auto content = std::dynamic_pointer_cast<platform::NavigationController>(sideMenu->contentViewController());
    ASSERT_TRUE(content);
    EXPECT_EQ(content->viewControllers().front(), app->tabVC());
    EXPECT_TRUE(std::dynamic_pointer_cast<PVAUserLoginVC>(content->topViewController()));
    EXPECT_TRUE(driver.isShowing("手机号码")) << driver.printScreen();
}

TEST_F(EditPasswordVCTest, ARefusalKeepsTheUserHere) {
    open();
    sendChange();
    ASSERT_TRUE(transport->replyJson(kEdit, {{"StatusCode", 0}, {"Message", "原密码错误"}}));
    settle();
    EXPECT_EQ(shownMessage(), "原密码错误");
    EXPECT_TRUE(UserInfo::isLoginByOnly());
    EXPECT_EQ(nav->topViewController(), screen);
}

TEST_F(EditPasswordVCTest, A401RenewsAndRepeatsOnlyOnce) {
    open();
    // The renewal succeeds here; renewals counts the attempts.
    installRenewal(true);
    sendChange();
    ASSERT_TRUE(transport->reply(kEdit, 401, ""));
    settle();
    EXPECT_EQ(renewals, 1);
    // After the renewal the change is sent once more. A second 401 brings no second renewal, only
    // the "授权过期" alert, and the user stays logged in.
    ASSERT_TRUE(transport->hasPending(kEdit)) << "the checks ran again and the change went out once more";
    ASSERT_TRUE(transport->reply(kEdit, 401, ""));
    settle();
    EXPECT_EQ(renewals, 1);
    EXPECT_EQ(sent(kEdit), 2u);
    EXPECT_EQ(shownMessage(), "授权过期");
    EXPECT_TRUE(UserInfo::isLoginByOnly());
}

TEST_F(EditPasswordVCTest, AFailedRenewalEndsQuietly) {
    open();
    // A failed renewal: no resend, no alert, and the fields keep what was typed.
    installRenewal(false);
    sendChange();
    ASSERT_TRUE(transport->reply(kEdit, 401, ""));
    settle();
    EXPECT_EQ(renewals, 1);
    EXPECT_EQ(sent(kEdit), 1u);
    EXPECT_EQ(platform::AlertView::visibleAlert(), nullptr);
    auto newPassword = std::dynamic_pointer_cast<PVAPasswordCell>(screen->tableView->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(newPassword);
    EXPECT_EQ(newPassword->mTextField->text(), "abc123") << "the fields keep their content";
}

TEST_F(EditPasswordVCTest, NobodyLoggedInGoesToTheLoginScreenInsteadOfSending) {
    // With no stored user, tapping sends nothing and pushes the login screen onto the same stack.
    open(/*loggedIn=*/false);
    fillIn("123456", "abc123", "abc123");
    tapChange();
    EXPECT_EQ(sent(kEdit), 0u);
    EXPECT_TRUE(std::dynamic_pointer_cast<PVAUserLoginVC>(nav->topViewController()));
}

// The reply still counts after the user has left the screen.
TEST_F(EditPasswordVCTest, AReplyAfterLeavingStillShowsItsAlertAndLogsOut) {
    open();
    sendChange();
    // The screen is popped and the test drops its reference. The reply still shows its alert, and
    // the button still logs out.
    nav->popViewControllerAnimated(true);
    screen.reset();
    ASSERT_TRUE(transport->replyJson(kEdit, {{"StatusCode", 1}}));
    settle();
    EXPECT_EQ(driver.alertMessage(), "密码修改成功，请重新登录");
    ASSERT_TRUE(driver.tapAlertButton("确定"));
    EXPECT_FALSE(UserInfo::isLoginByOnly());
}

}  // namespace
