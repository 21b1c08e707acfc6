/*
 * Exercises the coin gift form, which is shown as the side menu's content in the started app with
 * user 10001 logged in. The form reads a mobile row and an amount row, checks them in a fixed
 * order, cleans them, and sends uid, mobile and coins to the gift endpoint behind a loading
 * overlay. Replies and failures end in an alert or in silence. A 401 answer runs a login renewal
 * that the tests hold through heldRenewal; completing it sends the gift again with the entries
 * read anew, and while it is pending the gift button sends nothing. The later tests fix how long
 * the screen lives relative to a pending request and a pending renewal.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PeripheryFixture.h"
#include "platform/ui/TextInput.h"
#include "wallet/PVAPresentCell.h"
#include "wallet/PVAPresentVC.h"

namespace {

const std::string kPresent = "v1/user/presentCoins";
// U+2006, a space character. Entries made only of it count as empty, and inside entries that pass
// it is removed.
const std::string kSixPerEm = "\u2006";

class PresentVCTest : public PeripheryTest {
protected:
    // Logging in as 10001 gives the uid that gift() expects; startApp() has to come first because
    // showAsMenuContent needs the side menu.
    void SetUp() override {
        PeripheryTest::SetUp();
        logIn("10001", "token-1");
        startApp();
        screen = std::make_shared<PVAPresentVC>();
        showAsMenuContent(screen);
    }

    std::shared_ptr<PVAPresentCell> row(int64_t index) const {
        return std::dynamic_pointer_cast<PVAPresentCell>(screen->tableView->cellForRowAtIndexPath({0, index}));
    }

    // An empty argument leaves that field untouched; each field is found by its placeholder text.
    void fillIn(const std::string& mobile, const std::string& coins) {
        if (!mobile.empty()) {
            ASSERT_TRUE(driver.typeText(driver.findByText("手机号"), mobile)) << driver.lastFailure();
        }
        if (!coins.empty()) {
            ASSERT_TRUE(driver.typeText(driver.findByText("P币数量"), coins)) << driver.lastFailure();
        }
    }

    void tapGift() { ASSERT_TRUE(driver.tapText("确定赠送")) << driver.lastFailure() << driver.printScreen(); }

    // Walks the history from newest to oldest and returns the parameters of the latest gift
    // request, or an empty map if there is none.
    std::map<std::string, std::string> lastSent() const {
        auto history = transport->history();
        for (auto it = history.rbegin(); it != history.rend(); ++it)
            if (ScriptedTransport::pathOf(*it) == kPresent) return ScriptedTransport::parametersOf(*it);
        return {};
    }

    // The parameter map that a gift from the logged-in user 10001 must send.
    static std::map<std::string, std::string> gift(const std::string& mobile, const std::string& coins) {
        return {{"uid", "10001"}, {"mobile", mobile}, {"coins", coins}};
    }

    std::shared_ptr<PVAPresentVC> screen;
};

TEST_F(PresentVCTest, TheFormHasAMobileRowAndAnAmountRow) {
    struct Row {
        const char* title;
        const char* placeholder;
        platform::KeyboardType keyboard;
    };
    const Row rows[] = {{"手机号：", "手机号", platform::KeyboardType::PhonePad},
                        {"P币数：", "P币数量", platform::KeyboardType::NumberPad}};
    const double w = platform::Screen::main().bounds().width();
    EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 2);
    for (int64_t i = 0; i < 2; ++i) {
        auto cell = row(i);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->mTitleLabel->text(), rows[i].title);
        EXPECT_EQ(cell->mTextField->placeholder(), rows[i].placeholder);
        EXPECT_EQ(cell->mTextField->keyboardType(), rows[i].keyboard);
        // Fields start 70 points in and stop 20 short of the edge; at a width of 375 a field is
        // {70, 12, 285, 20}.
        EXPECT_EQ(cell->mTitleLabel->frame(), (platform::Rect{10, 12, 60, 20}));
        EXPECT_EQ(cell->mTextField->frame(), (platform::Rect{70, 12, w - 90, 20}));
    }
    EXPECT_TRUE(driver.isShowing("赠送P币"));
    auto button = driver.findByText("确定赠送");
    ASSERT_TRUE(button);
    // At a width of 375 the button is {20, 20, 335, 40}.
    EXPECT_EQ(button->frame(), (platform::Rect{20, 20, w - 40, 40}));
}

// The checks run top to bottom and only the first failing one speaks; the
// amount is looked at only once the mobile number has passed.
TEST_F(PresentVCTest, ChecksRunInOrder) {
    struct Refused {
        std::string mobile, coins, message;
    };
    // Mobiles that clean to nothing, such as "-()" or U+2006, get the first message before the
    // amount is looked at. "+86 13800138000" is refused because the 86 is kept. Amounts are
    // refused when a plain space, a sign, a decimal point or a leading zero appears.
    const std::vector<Refused> refused = {
        {"", "", "请输入手机号码"},
        {kSixPerEm, "10", "请输入手机号码"},
        {"-()", "abc", "请输入手机号码"},
        {"12345", "", "手机号码输入不正确"},
        {"+86 13800138000", "10", "手机号码输入不正确"},
        {"8613800138000", "10", "手机号码输入不正确"},
        {"13900139000", "", "请输入P币数量"},
        {"13900139000", kSixPerEm, "请输入P币数量"},
        {"13900139000", "0", "P币数量必须是整数"},
        {"13900139000", "01", "P币数量必须是整数"},
        {"13900139000", "1.5", "P币数量必须是整数"},
        {"13900139000", "-1", "P币数量必须是整数"},
        {"13900139000", "+1", "P币数量必须是整数"},
        {"13900139000", "1 0", "P币数量必须是整数"},
    };
    // Each case gets a new screen and cleared alerts, so shownMessage() reflects only this case.
    for (const auto& c : refused) {
        SCOPED_TRACE("\"" + c.mobile + "\" \"" + c.coins + "\"");
        platform::AlertView::resetForTests();
        screen = std::make_shared<PVAPresentVC>();
        showAsMenuContent(screen);
        fillIn(c.mobile, c.coins);
        tapGift();
        EXPECT_EQ(shownMessage(), c.message);
        EXPECT_EQ(sent(kPresent), 0u);
    }
}

// What passes is sent cleaned, the amount as typed but for U+2006, as text.
TEST_F(PresentVCTest, TheServerReceivesTheCleanedEntries) {
    struct Passed {
        std::string mobile, coins, sentMobile, sentCoins;
    };
    const std::vector<Passed> passed = {
        {"138-0013-8000", "10", "13800138000", "10"},
        {"(138)00138000", "10", "13800138000", "10"},
        {"+13900139000#", "7", "13900139000", "7"},
        {"139" + kSixPerEm + "0013" + kSixPerEm + "9000", "2" + kSixPerEm + "5", "13900139000", "25"},
        // Not compared with the balance on the phone.
        {"13900139000", "99999999999999", "13900139000", "99999999999999"},
    };
    for (const auto& c : passed) {
        SCOPED_TRACE("\"" + c.mobile + "\" \"" + c.coins + "\"");
        platform::AlertView::resetForTests();
        screen = std::make_shared<PVAPresentVC>();
        showAsMenuContent(screen);
        fillIn(c.mobile, c.coins);
        // Counted before the tap, so the check counts exactly this case's request.
        const size_t before = sent(kPresent);
        tapGift();
        ASSERT_EQ(sent(kPresent), before + 1);
        EXPECT_EQ(lastSent(), gift(c.sentMobile, c.sentCoins));
        EXPECT_TRUE(driver.isShowing("转赠中..."));
        // A refusal closes each case, so no gift is left pending for the next screen.
        ASSERT_TRUE(transport->replyJson(kPresent, {{"StatusCode", 0}, {"Message", "P币余额不足"}}));
        settle();
        EXPECT_EQ(shownMessage(), "P币余额不足");
    }
}

TEST_F(PresentVCTest, ARefusalKeepsBothEntriesForAnotherTry) {
    // After a refusal the entries stay, the menu stays hidden, and a second tap sends again,
    // giving two requests.
    fillIn("13900139000", "500");
    tapGift();
    ASSERT_TRUE(transport->replyJson(kPresent, {{"StatusCode", 0}, {"Message", "P币余额不足"}}));
    settle();
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(shownMessage(), "P币余额不足");
    ASSERT_TRUE(driver.tapAlertButton("确定"));
    EXPECT_EQ(row(0)->mTextField->text(), "13900139000");
    EXPECT_EQ(row(1)->mTextField->text(), "500");
    EXPECT_FALSE(sideMenu->isMenuVisible());
    tapGift();
    EXPECT_EQ(sent(kPresent), 2u);
}

// A time-out and a refusal speak; a gift cancelled from the overlay or sent
// without a connection ends silently. Each leaves the button ready.
TEST_F(PresentVCTest, FailuresAnswerAsTheStandardHandlingDoes) {
    // A nullopt message means the case must end with no alert.
    struct Case {
        const char* name;
        std::function<bool()> answer;
        std::optional<std::string> message;
    };
    const std::vector<Case> cases = {
        {"time-out", [this] { return transport->timeOut(kPresent); }, "请求超时"},
        {"refusal",
         [this] {
             return transport->replyJson(kPresent, {{"StatusCode", 0}, {"Message", "该手机号未注册"}});
         },
         "该手机号未注册"},
        {"no connection", [this] { return transport->failConnection(kPresent); }, std::nullopt},
        {"cancelled",
         [this] {
             // Cancels through the overlay's button; the overlay is found on the window by its
             // tag.
             auto overlay = std::dynamic_pointer_cast<PBLoadingView>(window->viewWithTag(PBLoadingView::kTag));
             return overlay && driver.tap(overlay->cancelButton());
         },
         std::nullopt},
    };
    // Filled once; every case sends the same entries, which shows that the button is ready again
    // after each one.
    fillIn("13900139000", "10");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = sent(kPresent);
        tapGift();
        ASSERT_EQ(sent(kPresent), before + 1);
        ASSERT_TRUE(c.answer()) << driver.lastFailure();
        settle();
        EXPECT_FALSE(overlayShown());
        EXPECT_FALSE(screen->isPresenting());
        EXPECT_EQ(shownMessage(), c.message);
        // Dismisses the alert so the next case does not read a stale message.
        if (c.message) {
            ASSERT_TRUE(driver.tapAlertButton("确定"));
        }
    }
}

TEST_F(PresentVCTest, SuccessSaysSoAndItsButtonShowsTheMenu) {
    fillIn("13900139000", "10");
    tapGift();
    ASSERT_TRUE(transport->replyJson(kPresent, {{"StatusCode", 1}, {"Message", "赠送成功"}}));
    settle();
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(shownMessage(), "赠送成功");
    // The menu appears only after the alert's button is tapped.
    EXPECT_FALSE(sideMenu->isMenuVisible()) << "nothing moves before the button";
    ASSERT_TRUE(driver.tapAlertButton("确定"));
    EXPECT_TRUE(menuShownOverTheTabBar());
}

TEST_F(PresentVCTest, TheBackButtonShowsTheMenu) {
    // A tap at the top left of the bar, where the back button sits, brings back the menu and sends
    // nothing.
    ASSERT_TRUE(driver.tapAt({65, 50})) << driver.lastFailure();
    EXPECT_TRUE(menuShownOverTheTabBar());
    EXPECT_EQ(sent(kPresent), 0u);
}

// The repeat after a renewal reads and checks both entries as they are then.
TEST_F(PresentVCTest, A401RenewsAndRepeatsOnceWithTheEntriesReadAgain) {
    // The renewal waits until the test calls heldRenewal, so the form can be changed in between.
    holdRenewals();
    fillIn("13900139000", "10");
    tapGift();
    ASSERT_TRUE(transport->reply(kPresent, 401, ""));
    settle();
    EXPECT_EQ(renewals, 1);
    // While the renewal runs, there is no overlay and no alert.
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(platform::AlertView::visibleAlert(), nullptr);
    // Typing "0" after "10" makes "100" before the renewal completes; the repeat sends 100, so it
    // reads the fields again.
    ASSERT_TRUE(driver.typeText(driver.findByText("10"), "0"));
    ASSERT_TRUE(heldRenewal);
    heldRenewal(true);
    settle();
    ASSERT_EQ(sent(kPresent), 2u);
    EXPECT_EQ(lastSent(), gift("13900139000", "100"));
    // The repeat brings the overlay back.
    EXPECT_TRUE(overlayShown());

    // A second 401 renews nothing and says nothing.
    ASSERT_TRUE(transport->reply(kPresent, 401, ""));
    settle();
    EXPECT_EQ(renewals, 1);
    EXPECT_EQ(sent(kPresent), 2u);
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(platform::AlertView::visibleAlert(), nullptr);
}

TEST_F(PresentVCTest, ARepeatWhoseEntriesNoLongerPassSendsNothing) {
    holdRenewals();
    fillIn("13900139000", "10");
    tapGift();
    ASSERT_TRUE(transport->reply(kPresent, 401, ""));
    settle();
    // The amount is cleared before the renewal completes, so the repeat fails its check and shows
    // the amount message.
    ASSERT_TRUE(driver.clearText(driver.findByText("10")));
    heldRenewal(true);
    settle();
    EXPECT_EQ(shownMessage(), "请输入P币数量");
    EXPECT_EQ(sent(kPresent), 1u);
    ASSERT_TRUE(driver.tapAlertButton("确定"));
    // No completion is left to call.
    heldRenewal = nullptr;
    // Only the amount is typed; the mobile kept from before lets the tap send.
    fillIn("", "3");
    tapGift();
    EXPECT_EQ(sent(kPresent), 2u) << "the button works again";
}

// After a 401 the overlay is gone while the login is renewed; a tap then would
// send a gift that the repeat doubles.
TEST_F(PresentVCTest, NoSecondGiftWhileOneIsOnItsWay) {
    holdRenewals();
    fillIn("13900139000", "10");
    tapGift();
    // The first tap has started a gift.
    EXPECT_TRUE(screen->isPresenting());
    ASSERT_TRUE(transport->reply(kPresent, 401, ""));
    settle();
    ASSERT_FALSE(overlayShown());
    // Two taps while the renewal is pending send nothing and show no alert.
    tapGift();
    tapGift();
    EXPECT_EQ(sent(kPresent), 1u);
    EXPECT_EQ(platform::AlertView::visibleAlert(), nullptr);

    // Completing the renewal sends the repeat, the second request.
    heldRenewal(true);
    heldRenewal = nullptr;
    settle();
    EXPECT_EQ(sent(kPresent), 2u);
    ASSERT_TRUE(transport->replyJson(kPresent, {{"StatusCode", 0}, {"Message", "P币余额不足"}}));
    settle();
    EXPECT_FALSE(screen->isPresenting());
    ASSERT_TRUE(driver.tapAlertButton("确定"));
    // After the refusal has been handled and dismissed, a new tap sends the third request.
    tapGift();
    EXPECT_EQ(sent(kPresent), 3u) << "once the reply has been handled the button sends again";
}

TEST_F(PresentVCTest, AFailedRenewalFreesTheButton) {
    holdRenewals();
    fillIn("13900139000", "10");
    tapGift();
    ASSERT_TRUE(transport->reply(kPresent, 401, ""));
    settle();
    // A failed renewal sends no repeat, shows no alert and frees the button.
    heldRenewal(false);
    heldRenewal = nullptr;
    settle();
    EXPECT_EQ(sent(kPresent), 1u);
    EXPECT_EQ(platform::AlertView::visibleAlert(), nullptr);
    EXPECT_FALSE(screen->isPresenting());
    tapGift();
    EXPECT_EQ(sent(kPresent), 2u);
}

// Leaving cancels nothing on the server, but a renewal that answers after the
// screen has gone must not send the gift the user walked away from.
TEST_F(PresentVCTest, ARenewalAfterTheScreenHasGoneSendsNoGift) {
    holdRenewals();
    fillIn("13900139000", "10");
    tapGift();
    ASSERT_TRUE(transport->reply(kPresent, 401, ""));
    settle();
    // The back tap shows the menu over the tab bar.
    ASSERT_TRUE(driver.tapAt({15, 42}));
    ASSERT_TRUE(menuShownOverTheTabBar());
    // Dropping the test's references lets the screen go; gone expiring shows that the held renewal
    // does not keep it alive.
    std::weak_ptr<PVAPresentVC> gone = screen;
    screen.reset();
    nav.reset();
    driver.pump();
    ASSERT_TRUE(gone.expired());
    // Completing the renewal now must not send a second request.
    heldRenewal(true);
    settle();
    EXPECT_EQ(sent(kPresent), 1u);
}

// The success alert needs its screen: a reply that comes after the user left
// (the overlay cancelled) still finds it.
TEST_F(PresentVCTest, TheReplyHoldsTheScreenUntilItHasRun) {
    fillIn("13900139000", "10");
    tapGift();
    std::weak_ptr<PVAPresentVC> held = screen;
    app->autoMenu(*sideMenu);
    screen.reset();
    nav.reset();
    driver.pump();
    // Although the test's references and the navigation controller are gone, the pending request
    // still keeps the screen.
    EXPECT_FALSE(held.expired());
    ASSERT_TRUE(transport->replyJson(kPresent, {{"StatusCode", 1}, {"Message", "赠送成功"}}));
    settle();
    EXPECT_EQ(shownMessage(), "赠送成功");
}

// Taps on the rows reach their fields; a tap on the empty page closes the keyboard.
TEST_F(PresentVCTest, TapsBesideTheRowsEndEditing) {
    // The fields are kept in shared pointers, so they can be tapped without looking them up again.
    auto mobile = row(0)->mTextField;
    auto coins = row(1)->mTextField;
    ASSERT_TRUE(driver.tap(mobile));
    EXPECT_EQ(platform::TextInput::firstResponder(), mobile);
    ASSERT_TRUE(driver.tap(coins));
    EXPECT_EQ(platform::TextInput::firstResponder(), coins);
    // The point lies below the form, on the empty page.
    ASSERT_TRUE(driver.tapAt({200, 400})) << driver.lastFailure() << driver.printScreen();
    EXPECT_EQ(platform::TextInput::firstResponder(), nullptr);

    // The tap that ends editing is added at every appearance and still works after one.
    ASSERT_TRUE(driver.tap(mobile));
    // Calling viewWillAppear again adds another end-editing tap; a tap on the page must still
    // clear the focus.
    screen->viewWillAppear(false);
    ASSERT_TRUE(driver.tapAt({200, 400}));
    EXPECT_EQ(platform::TextInput::firstResponder(), nullptr);
    // The gift button ends editing too before it checks.
    ASSERT_TRUE(driver.tap(coins));
    // The tap clears the focus and runs the checks, which stop at the empty mobile.
    tapGift();
    EXPECT_EQ(platform::TextInput::firstResponder(), nullptr);
    EXPECT_EQ(shownMessage(), "请输入手机号码");
}

}  // namespace
