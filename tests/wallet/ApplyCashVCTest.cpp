/*
 * Drives the withdrawal request screen PVAApplyCashVC through the WalletTest driver and scripted
 * transport. The tests cover the form, the card sheet, the order of the amount checks, the choice
 * between coins and gold, and what each server answer or login renewal does to a withdrawal.
 * ApplyCashTest pushes the screen over a base controller and finds its fields and views by the
 * tags PVAApplyCashVC exposes. holdRenewal replaces login renewal with a recorder, so a test can
 * change the screen while a renewal is pending and then answer it with answerRenewal. Each test
 * then checks the requests sent per path, the alerts, the overlay and the navigation stack.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "WalletFixture.h"
#include "kit/PBBaseVC.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TextField.h"
#include "wallet/PVAApplyCashVC.h"
#include "wallet/PVACashFinshedVC.h"
#include "wallet/PVAPickerSheet.h"

namespace {

using platform::Json;

// The texts expected for the first and second card of twoCards(), as a bank name, one blank and
// the full number; field text, picker rows and sheet choices are compared against them.
const char* const kIcbcText = "中国工商银行 6222024000123456788";
const char* const kCmbText = "中国招商银行 6214837555012347";

// Copies the elements of a Json array into the vector form that cardList takes; an empty array
// gives an empty list.
std::vector<Json> cardsOf(const Json& array) { return std::vector<Json>(array.begin(), array.end()); }

class ApplyCashTest : public WalletTest {
protected:
    // The request screen pushed over a stand-in for the cash account.
    std::shared_ptr<PVAApplyCashVC> openApply(const Json& cards = twoCards()) {
        // A base controller is shown first so the apply screen has something to pop back to; the
        // stack checks expect home below apply.
        home = show(std::make_shared<PBBaseVC>());
        apply = std::make_shared<PVAApplyCashVC>();
        // The list is set before the push so the view built on push already shows the first card.
        apply->cardList = cardsOf(cards);
        nav->pushViewController(apply, true);
        // Lets the push and layout run before any test reads frames or texts.
        driver.pump();
        return apply;
    }

    std::shared_ptr<platform::TextField> cardField() const { return apply->field(PVAApplyCashVC::kCardFieldTag); }
    std::shared_ptr<platform::TextField> amountField() const { return apply->field(PVAApplyCashVC::kAmountFieldTag); }
    // The card row lies under a transparent button: a finger taps the point.
    bool tapCardRow() {
        // Converting to the window (nullptr) gives screen coordinates, so the tap lands on
        // whatever lies over the field rather than on the field itself.
        auto frame = cardField()->convertRectToView(cardField()->bounds(), nullptr);
        return driver.tapAt({frame.midX(), frame.midY()});
    }
    // This point is above the 220-point sheet, so it lands on the window's dimming view and closes
    // the sheet without taking a row.
    bool tapDimmedArea() { return driver.tapAt({20, 100}); }
    // Dimming views sit directly on the window; a count above one would mean a second sheet was
    // opened.
    size_t dimmingViews() const {
        size_t n = 0;
        for (auto& v : window->subviews())
            if (v->tag() == PVAApplyCashVC::kDimmingTag) ++n;
        return n;
    }
    std::shared_ptr<platform::PickerView> picker() const {
        // The sheet lives on the window, not in the screen's view, so the picker is searched
        // there; null while no sheet is open.
        return std::dynamic_pointer_cast<platform::PickerView>(window->viewWithTag(PVAApplyCashVC::kPickerTag));
    }
    // Opens the sheet, turns it to the card showing `text`, takes it.
    void chooseCard(const std::string& text) {
        ASSERT_TRUE(tapCardRow()) << driver.lastFailure();
        ASSERT_TRUE(driver.pick(text)) << driver.lastFailure();
        ASSERT_TRUE(driver.tapText("完成")) << driver.lastFailure();
        // Lets the sheet slide out completely; the sheet test shows dimming still present at 0.2
        // and gone by 0.5.
        driver.advance(0.5);
    }
    bool markHighlighted(int64_t buttonTag) const {
        auto button = apply->contentView()->viewWithTag(buttonTag);
        // A button without a mark image counts as not highlighted instead of failing the test.
        auto mark = std::dynamic_pointer_cast<platform::ImageView>(button->viewWithTag(PVAApplyCashVC::kMarkTag));
        return mark && mark->isHighlighted();
    }

    void typeAmount(const std::string& amount) {
        // The field is cleared only when it holds text, and an empty amount types nothing, which
        // is how the "empty" case leaves the field blank.
        if (!amountField()->text().empty()) {
            ASSERT_TRUE(driver.clearText(amountField()));
        }
        if (!amount.empty()) {
            ASSERT_TRUE(driver.typeText(amountField(), amount)) << driver.lastFailure();
        }
    }
    // "申请提现" and "确定" in the question.
    void confirmApply() {
        ASSERT_TRUE(driver.tapText("申请提现")) << driver.lastFailure();
        // The question appears even without cards or with a bad amount; the checks that follow run
        // only after "确定".
        ASSERT_EQ(driver.alertMessage(), "你确定要申请提现？");
        ASSERT_TRUE(driver.tapAlertButton("确定")) << driver.lastFailure();
    }
    // Sums both paths so a test can assert that no withdrawal of either kind went out.
    size_t withdrawalsSent() const { return sent(kApplyByCoinsPath) + sent(kApplyByGoldPath); }

    // A renewal the test answers when it chooses.
    void holdRenewal() {
        // Every renewal the screen starts is counted and its completion kept unanswered until
        // answerRenewal.
        PBLoginRenewal::install([this](PBLoginRenewal::Completion done) {
            ++renewals;
            heldRenewals.push_back(std::move(done));
        });
    }
    void answerRenewal(bool ok) {
        // The list is moved out before calling, so a completion whose repeat starts a new renewal
        // adds to a fresh list, not the one being run.
        auto held = std::move(heldRenewals);
        heldRenewals.clear();
        for (auto& done : held) done(ok);
        // Runs the repeated request and the UI work the completions queued.
        settle();
    }
    std::shared_ptr<PVACashFinshedVC> finished() const {
        // Null whenever anything other than the submitted screen is on top.
        return std::dynamic_pointer_cast<PVACashFinshedVC>(nav->topViewController());
    }

    std::shared_ptr<PBBaseVC> home;
    std::shared_ptr<PVAApplyCashVC> apply;
    std::vector<PBLoginRenewal::Completion> heldRenewals;
};

TEST_F(ApplyCashTest, TheFormShowsTheFirstCardAndCoins) {
    openApply();
    for (const char* shown : {"申请提现", "银行卡", "数量", "输入提现金额", "提P币", "提金币"})
        EXPECT_TRUE(driver.isShowing(shown)) << shown;
    EXPECT_EQ(cardField()->text(), kIcbcText);
    EXPECT_EQ(apply->selectedCard(), kIcbcText);
    EXPECT_EQ(amountField()->keyboardType(), platform::KeyboardType::NumberPad);
    EXPECT_EQ(cardField()->keyboardType(), platform::KeyboardType::Default);
    // 0 is coins, the default, matching the highlighted coin mark below.
    EXPECT_EQ(apply->grantType(), 0);
    EXPECT_TRUE(markHighlighted(PVAApplyCashVC::kCoinButtonTag));
    EXPECT_FALSE(markHighlighted(PVAApplyCashVC::kGoldButtonTag));
    // Opening the screen sends no request; it works only from cardList.
    EXPECT_TRUE(transport->pending().empty()) << "the screen loads nothing";
    const double w = platform::Screen::main().width, h = platform::Screen::main().height;
    // The content starts 64 points down and fills the rest of the screen; the fields are 25 points
    // in from each side.
    EXPECT_EQ(apply->contentView()->frame(), (platform::Rect{0, 64, w, h - 64}));
    EXPECT_EQ(cardField()->frame(), (platform::Rect{25, 48, w - 50, 30}));
    EXPECT_EQ(amountField()->frame(), (platform::Rect{25, 168, w - 50, 30}));

    // A card is sent without opening the sheet.
    typeAmount("100");
    // No card was chosen, yet the first card is sent: selectedCard starts on the first card of the
    // list.
    confirmApply();
    EXPECT_EQ(overlayTitle(), "申请提现...");
    ASSERT_EQ(sent(kApplyByCoinsPath), 1u);
    // All parameters travel as strings: user id, the card's Id as text and the amount as typed.
    EXPECT_EQ(sentParameters(kApplyByCoinsPath).back(),
              (std::map<std::string, std::string>{{"uid", "10001"}, {"bankId", "3001"}, {"amount", "100"}}));
}

// Without cards there is nothing to choose and nothing to send.
TEST_F(ApplyCashTest, WithoutCardsTheScreenDoesAndSaysNothing) {
    openApply(Json::array());
    // An empty list leaves the field empty, so its placeholder shows.
    EXPECT_EQ(cardField()->text(), "");
    EXPECT_TRUE(driver.isShowing("请选择银行卡卡号"));
    EXPECT_EQ(apply->selectedCard(), std::nullopt);
    // The tap still hits the row, but with nothing to choose no dimming view or picker appears.
    ASSERT_TRUE(tapCardRow()) << driver.lastFailure();
    EXPECT_EQ(dimmingViews(), 0u);
    EXPECT_EQ(picker(), nullptr);
    // Even the empty amount shows no message, so the missing card stops the apply before any
    // amount check, and a valid 100 sends nothing.
    for (const char* amount : {"", "150", "100"}) {
        SCOPED_TRACE(amount);
        typeAmount(amount);
        confirmApply();
        EXPECT_EQ(driver.alert(), nullptr);
        EXPECT_EQ(withdrawalsSent(), 0u);
    }
}

TEST_F(ApplyCashTest, TheAmountIsCheckedInOrderAndSentAsTyped) {
    struct Case {
        const char* name;
        std::string typed;
        std::optional<std::string> message;  // none: sent
        std::string sentAmount;
    };
    // Thirty digits are far beyond any integer type, so the amount is checked and sent as text;
    // swapping its last two digits for "01" makes it fail the hundreds check.
    const std::string thirtyDigits = "123456789012345678901234567800";
    // U+2006 is removed before the checks, as the last case shows, while an ordinary leading blank
    // is kept and rejected.
    const std::string sixPerEm = "\u2006";
    // The whole-number check comes before the multiple-of-100 check: "0" and "0100" fail as not
    // whole, and "50" passes it only to fail on hundreds.
    const std::vector<Case> cases = {
        {"empty", "", "请输入提现金额", ""},
        {"six-per-em spaces only", sixPerEm + sixPerEm, "请输入提现金额", ""},
        {"zero", "0", "提现金额必须是整数", ""},
        {"leading zero", "0100", "提现金额必须是整数", ""},
        {"full-width digits", "１００", "提现金额必须是整数", ""},
        {"a blank is not trimmed", " 100", "提现金额必须是整数", ""},
        {"a point", "100.0", "提现金额必须是整数", ""},
        {"not whole hundreds", "150", "提现金额必须是100的整数倍", ""},
        {"below a hundred", "50", "提现金额必须是100的整数倍", ""},
        {"ten", "10", "提现金额必须是100的整数倍", ""},
        {"long, not whole hundreds", thirtyDigits.substr(0, 29) + "1", "提现金额必须是100的整数倍", ""},
        {"a hundred", "100", std::nullopt, "100"},
        {"two thousand", "2000", std::nullopt, "2000"},
        {"thirty digits", thirtyDigits, std::nullopt, thirtyDigits},
        {"six-per-em space taken out", "1" + sixPerEm + "00", std::nullopt, "100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh screen for each case, so no text or state carries over.
        openApply();
        typeAmount(c.typed);
        const size_t before = sent(kApplyByCoinsPath);
        confirmApply();
        if (c.message) {
            EXPECT_EQ(shownMessage(), *c.message);
            EXPECT_EQ(sent(kApplyByCoinsPath), before);
            // A failed check shows its message without the loading overlay.
            EXPECT_FALSE(overlayShown());
            dismissMessage();
            continue;
        }
        ASSERT_EQ(sent(kApplyByCoinsPath), before + 1);
        EXPECT_EQ(sentParameters(kApplyByCoinsPath).back().at("amount"), c.sentAmount);
        // StatusCode 0 is a refusal whose Message is shown; here it only ends the sent withdrawal
        // before the next case.
        ASSERT_TRUE(answer(kApplyByCoinsPath, {{"StatusCode", 0}, {"Message", "可提现P币不足"}}));
        EXPECT_EQ(shownMessage(), "可提现P币不足");
        dismissMessage();
    }
}

TEST_F(ApplyCashTest, CancellingTheQuestionSendsNothing) {
    openApply();
    typeAmount("100");
    ASSERT_TRUE(driver.tapText("申请提现"));
    // Tapping the button takes the keyboard away before the question appears.
    EXPECT_FALSE(amountField()->isFirstResponder()) << "the amount gives up the keyboard";
    EXPECT_EQ(driver.alertButtons(), (std::vector<std::string>{"取消", "确定"}));
    // The question has a message but no title.
    EXPECT_EQ(driver.alert()->title(), std::nullopt);
    ASSERT_TRUE(driver.tapAlertButton("取消"));
    EXPECT_EQ(withdrawalsSent(), 0u);
    EXPECT_EQ(driver.alert(), nullptr);
}

// The sheet starts on its first row; "完成" takes the row turned to, a tap
// outside keeps the card of the field. The withdrawal names that card.
TEST_F(ApplyCashTest, TheSheetChoosesOrKeepsTheCard) {
    struct Case {
        const char* name;
        const char* before;  // the card in the field when the sheet opens
        const char* turnTo;  // none: the picker is not turned
        bool done;           // "完成", else a tap on the dimmed area
        const char* after;
        const char* bankId;
    };
    // "完成" takes only a row the wheel reported; the sheet always opens on row 0, so when the field
    // holds the second card, turning to row 0 or not turning at all leaves the second card in
    // place.
    const std::vector<Case> cases = {
        {"turned, cancelled", kIcbcText, kCmbText, false, kIcbcText, "3001"},
        {"turned, done", kIcbcText, kCmbText, true, kCmbText, "3002"},
        // Already on that row, the wheel reports no choice.
        {"turned to the row it shows, done", kCmbText, kIcbcText, true, kCmbText, "3002"},
        // The picker shows the first row, yet nothing chose it.
        {"untouched, done", kCmbText, nullptr, true, kCmbText, "3002"},
        {"untouched, cancelled", kCmbText, nullptr, false, kCmbText, "3002"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openApply();
        // The sheet opens on row 0 whatever the field shows, so a case that starts on the second
        // card chooses it first.
        if (std::string(c.before) != kIcbcText) chooseCard(c.before);
        ASSERT_EQ(cardField()->text(), c.before);
        ASSERT_TRUE(tapCardRow()) << driver.lastFailure();
        ASSERT_TRUE(picker());
        EXPECT_EQ(picker()->numberOfRows(), 2);
        EXPECT_EQ(picker()->textOfRow(0), kIcbcText);
        EXPECT_EQ(picker()->textOfRow(1), kCmbText);
        EXPECT_EQ(picker()->selectedRow(), 0);
        // Opening the sheet does not write its row 0 into the field.
        EXPECT_EQ(cardField()->text(), c.before) << "showing the sheet changes nothing";
        if (c.turnTo) {
            ASSERT_TRUE(driver.pick(c.turnTo)) << driver.lastFailure();
            EXPECT_EQ(cardField()->text(), c.before) << "the field waits for 完成";
        }
        if (c.done)
            ASSERT_TRUE(driver.tapText("完成")) << driver.lastFailure();
        else
            ASSERT_TRUE(tapDimmedArea()) << driver.lastFailure();
        EXPECT_EQ(cardField()->text(), c.after);
        EXPECT_EQ(apply->selectedCard(), c.after);
        driver.advance(0.5);
        EXPECT_EQ(dimmingViews(), 0u);
        EXPECT_EQ(picker(), nullptr);

        typeAmount("100");
        confirmApply();
        // The request is read while still pending, before it is answered.
        ASSERT_TRUE(transport->hasPending(kApplyByCoinsPath));
        EXPECT_EQ(ScriptedTransport::parametersOf(*transport->pendingRequest(kApplyByCoinsPath)).at("bankId"),
                  c.bankId);
        // The pending withdrawal is ended so the next case starts with nothing outstanding.
        ASSERT_TRUE(transport->failConnection(kApplyByCoinsPath));
        settle();
    }
}

TEST_F(ApplyCashTest, TheSheetRisesOverADimmedWindowAndOpensOnceAtATime) {
    openApply();
    ASSERT_TRUE(tapCardRow());
    const double w = platform::Screen::main().width, h = platform::Screen::main().height;
    auto dimming = window->viewWithTag(PVAApplyCashVC::kDimmingTag);
    ASSERT_TRUE(dimming);
    EXPECT_EQ(dimming->frame(), (platform::Rect{0, 0, w, h}));
    // The dimming view covers the whole window at alpha 0.15.
    EXPECT_DOUBLE_EQ(dimming->alpha(), 0.15);
    // The sheet is 220 points at the bottom of the screen, the picker fills its lower 180 below a
    // 40-point bar.
    EXPECT_EQ(apply->actionView()->view()->frame(), (platform::Rect{0, h - 220, w, 220}));
    EXPECT_EQ(picker()->frame(), (platform::Rect{0, 40, w, 180}));
    // The button under the dimmed window cannot be reached while the sheet is open.
    EXPECT_FALSE(driver.tapText("申请提现")) << "the dimmed window takes the tap";

    auto firstPicker = picker();
    ASSERT_TRUE(driver.tapText("完成"));
    // Only part of the 0.5-second slide-out has run.
    driver.advance(0.2);
    // Sliding out: the row takes the tap, and no second sheet opens.
    ASSERT_TRUE(tapCardRow()) << driver.lastFailure();
    EXPECT_EQ(dimmingViews(), 1u);
    EXPECT_EQ(picker(), firstPicker);
    // 0.2 plus 0.3 completes the slide-out; dimming and sheet are then removed.
    driver.advance(0.3);
    EXPECT_EQ(dimmingViews(), 0u);
    EXPECT_EQ(apply->actionView()->view()->superview(), nullptr);

    ASSERT_TRUE(tapCardRow());
    ASSERT_TRUE(picker());
    // Each opening builds a new picker instead of reusing the old one.
    EXPECT_NE(picker(), firstPicker) << "a new picker at each opening";
}

TEST_F(ApplyCashTest, ACardWithoutABankNameBeginsWithTheBlank) {
    // Bank code 3 has no name in the table, so the text starts with the blank.
    openApply(Json::array({bankCard(7001, 3, "福田支行", "王五", "6212000000000000")}));
    EXPECT_EQ(cardField()->text(), " 6212000000000000");
}

// The withdrawal goes to the card chosen, even when its text holds the
// number of a card before it.
TEST_F(ApplyCashTest, TheChosenCardIsPaidNotOneWhoseNumberItsTextHolds) {
    // The first card's number is the last four digits of the second card's number, and the third
    // card has no Id at all.
    const Json cards = Json::array({bankCard(5001, 2, "南山支行", "演示用户", "2347"),
                                    bankCard(5002, 2, "南山支行", "演示用户", "6214837555012347"),
                                    {{"BankType", 1}, {"CardNumber", "6217000000000001"}}});
    openApply(cards);
    chooseCard("中国招商银行 6214837555012347");
    typeAmount("100");
    confirmApply();
    // The Id sent is that of the card chosen, not the first card whose number appears in the
    // chosen text.
    EXPECT_EQ(sentParameters(kApplyByCoinsPath).back().at("bankId"), "5002");
    ASSERT_TRUE(answerOk(kApplyByCoinsPath, nullptr));
    ASSERT_TRUE(finished());
    // The submitted screen receives the whole card object and the amount as typed.
    EXPECT_EQ(finished()->bankInfo, cards[1]);
    EXPECT_EQ(finished()->amount, "100");

    // A card without "Id" is sent as an empty one, which the server refuses.
    openApply(cards);
    // Code 1 names the bank of the third card; see BankCardTest.
    chooseCard("中国建设银行 6217000000000001");
    typeAmount("100");
    confirmApply();
    // A card without Id is sent with an empty bankId.
    EXPECT_EQ(sentParameters(kApplyByCoinsPath).back().at("bankId"), "");
}

TEST_F(ApplyCashTest, CoinsOrGoldChooseThePathAtSendTime) {
    openApply();
    ASSERT_TRUE(driver.tapText("提金币"));
    EXPECT_EQ(apply->grantType(), 1);
    EXPECT_TRUE(markHighlighted(PVAApplyCashVC::kGoldButtonTag));
    EXPECT_FALSE(markHighlighted(PVAApplyCashVC::kCoinButtonTag));
    // Tapping the chosen button again keeps it chosen rather than toggling it off.
    ASSERT_TRUE(driver.tapText("提金币"));
    EXPECT_TRUE(markHighlighted(PVAApplyCashVC::kGoldButtonTag)) << "the chosen one stays chosen";
    typeAmount("100");
    confirmApply();
    EXPECT_EQ(sent(kApplyByGoldPath), 1u);
    EXPECT_EQ(sent(kApplyByCoinsPath), 0u);
    // StatusCode 0 refuses and its Message is shown as is.
    ASSERT_TRUE(answer(kApplyByGoldPath, {{"StatusCode", 0}, {"Message", "可提现金币不足"}}));
    EXPECT_EQ(shownMessage(), "可提现金币不足");
    dismissMessage();

    ASSERT_TRUE(driver.tapText("提P币"));
    EXPECT_EQ(apply->grantType(), 0);
    EXPECT_TRUE(markHighlighted(PVAApplyCashVC::kCoinButtonTag));
    EXPECT_FALSE(markHighlighted(PVAApplyCashVC::kGoldButtonTag));
    // No amount is typed: the field still holds 100 from before the switch.
    confirmApply();
    EXPECT_EQ(sent(kApplyByCoinsPath), 1u);
}

// After a renewal the whole apply runs again: the amount checked anew, the
// path of the choice made meanwhile. A second 401 says nothing.
TEST_F(ApplyCashTest, TheRepeatAfterARenewalReadsTheScreenAgain) {
    holdRenewal();
    openApply();
    ASSERT_TRUE(driver.tapText("提金币"));
    typeAmount("100");
    confirmApply();
    // A 401 starts a renewal: the overlay goes away and no alert is shown while it is pending.
    ASSERT_TRUE(answer401(kApplyByGoldPath));
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(driver.alert(), nullptr);
    ASSERT_EQ(renewals, 1);
    // Both the kind and the amount change while the renewal is pending.
    ASSERT_TRUE(driver.tapText("提P币"));
    typeAmount("200");
    // The repeat reads the screen again, so it goes out on the coins path with 200.
    answerRenewal(true);
    ASSERT_EQ(sent(kApplyByCoinsPath), 1u);
    EXPECT_EQ(sent(kApplyByGoldPath), 1u);
    EXPECT_EQ(sentParameters(kApplyByCoinsPath).back().at("amount"), "200");
    EXPECT_EQ(overlayTitle(), "申请提现...");
    // A 401 on the repeat starts no further renewal and stays silent on the same screen.
    ASSERT_TRUE(answer401(kApplyByCoinsPath));
    EXPECT_EQ(renewals, 1);
    EXPECT_EQ(driver.alert(), nullptr);
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(nav->topViewController(), apply);

    // An amount spoilt during the renewal stops the repeat at its check.
    confirmApply();
    // A new apply and a new 401 start a second held renewal.
    ASSERT_TRUE(answer401(kApplyByCoinsPath));
    typeAmount("250");
    answerRenewal(true);
    EXPECT_EQ(shownMessage(), "提现金额必须是100的整数倍");
    // The 250 fails its check, so no repeat goes out; the two requests counted are the first and
    // the third apply.
    EXPECT_EQ(sent(kApplyByCoinsPath), 2u);
    dismissMessage();
}

// From "确定" until the outcome, a renewal included, one withdrawal only.
TEST_F(ApplyCashTest, NoSecondWithdrawalWhileOneIsOut) {
    holdRenewal();
    openApply();
    typeAmount("100");
    confirmApply();
    ASSERT_TRUE(answer401(kApplyByCoinsPath));
    // The overlay is gone while the login is renewed: the button answers again.
    confirmApply();
    EXPECT_EQ(withdrawalsSent(), 1u);
    EXPECT_EQ(driver.alert(), nullptr);
    answerRenewal(true);
    // The renewal releases exactly one repeat.
    EXPECT_EQ(withdrawalsSent(), 2u);
    ASSERT_TRUE(answerOk(kApplyByCoinsPath, nullptr));
    EXPECT_TRUE(finished());
    // The stack is home, apply and one submitted screen.
    EXPECT_EQ(nav->viewControllers().size(), 3u) << "one submitted screen";
}

// Every way a withdrawal ends lets the next one go out.
TEST_F(ApplyCashTest, EachEndOfAWithdrawalAllowsTheNext) {
    struct Case {
        const char* name;
        std::function<void()> end;
        std::optional<std::string> message;
    };
    const std::vector<Case> cases = {
        {"refused",
         [this] {
             answer(kApplyByCoinsPath, {{"StatusCode", 0}, {"Message", "银行卡不存在"}});
         },
         "银行卡不存在"},
        {"time-out", [this] { timeOut(kApplyByCoinsPath); }, "请求超时"},
        // Whether it arrived shows in the records.
        {"no connection",
         [this] {
             transport->failConnection(kApplyByCoinsPath);
             settle();
         },
         std::nullopt},
        {"overlay tapped",
         [this] {
             // The overlay's first subview is its box, and the box's last subview takes the tap
             // that ends the withdrawal.
             auto box = window->viewWithTag(PBLoadingView::kTag)->subviews().front();
             EXPECT_TRUE(driver.tap(box->subviews().back())) << driver.lastFailure();
             settle();
         },
         std::nullopt},
        {"renewal refused",
         [this] {
             answer401(kApplyByCoinsPath);
             answerRenewal(false);
         },
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        holdRenewal();
        openApply();
        typeAmount("100");
        confirmApply();
        // Counted after "确定", so the next apply must add exactly one request.
        const size_t before = sent(kApplyByCoinsPath);
        c.end();
        EXPECT_FALSE(overlayShown());
        // The optional compares against the alert message, so nullopt means no alert at all.
        EXPECT_EQ(driver.alertMessage(), c.message);
        dismissMessage();
        // Every ending, silent or not, clears the applying state.
        EXPECT_FALSE(apply->isApplying());
        EXPECT_EQ(nav->topViewController(), apply);
        confirmApply();
        EXPECT_EQ(sent(kApplyByCoinsPath), before + 1);
        // The withdrawal sent to prove the next one goes out is ended before the next case.
        ASSERT_TRUE(transport->failConnection(kApplyByCoinsPath));
        settle();
    }
}

TEST_F(ApplyCashTest, AnAcceptedWithdrawalShowsTheSubmittedScreen) {
    openApply();
    chooseCard(kCmbText);
    typeAmount("1000");
    confirmApply();
    // StatusCode 1 accepts; its Message is not shown.
    ASSERT_TRUE(answer(kApplyByCoinsPath, {{"StatusCode", 1}, {"Message", "提现申请已提交"}}));
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(driver.alert(), nullptr);
    ASSERT_TRUE(finished());
    EXPECT_EQ(finished()->amount, "1000");
    EXPECT_EQ(finished()->bankInfo, twoCards()[1]);
    EXPECT_EQ(nav->viewControllers(), (platform::NavigationController::Stack{home, apply, finished()}));
    // The amount is shown on the submitted screen with a currency sign and two decimals.
    EXPECT_TRUE(driver.isShowing("￥1000.00")) << driver.printScreen();
}

// A reply that finds the screen gone takes the overlay down and shows its
// alert; nothing is pushed, and a renewal answering then repeats nothing.
TEST_F(ApplyCashTest, AReplyAfterTheScreenWentPushesAndRepeatsNothing) {
    struct Case {
        const char* name;
        std::function<void()> whileShown;
        std::function<void()> afterwards;
        std::optional<std::string> message;
    };
    const std::vector<Case> cases = {
        {"accepted", [] {}, [this] { answerOk(kApplyByCoinsPath, nullptr); }, std::nullopt},
        {"refused", [] {},
         [this] {
             answer(kApplyByCoinsPath, {{"StatusCode", 0}, {"Message", "可提现P币不足"}});
         },
         "可提现P币不足"},
        {"renewed", [this] { answer401(kApplyByCoinsPath); }, [this] { answerRenewal(true); }, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        holdRenewal();
        openApply();
        typeAmount("100");
        confirmApply();
        const size_t sentBefore = sent(kApplyByCoinsPath);
        c.whileShown();
        // The weak pointer proves the screen is really destroyed before the reply comes.
        std::weak_ptr<PVAApplyCashVC> weak = apply;
        // The back button may be under the overlay: the stack is changed for it.
        nav->popViewControllerAnimated(false);
        // The fixture's own reference is dropped too; after the pump nothing keeps the screen
        // alive.
        apply.reset();
        driver.pump();
        ASSERT_TRUE(weak.expired());
        // The reply or the renewal answer now reaches a destroyed screen.
        c.afterwards();
        EXPECT_FALSE(overlayShown());
        EXPECT_EQ(driver.alertMessage(), c.message);
        dismissMessage();
        // Nothing is pushed onto the stack that remains.
        EXPECT_EQ(nav->viewControllers(), (platform::NavigationController::Stack{home}));
        // A renewal answered after the screen is gone repeats nothing.
        EXPECT_EQ(sent(kApplyByCoinsPath), sentBefore) << "no second withdrawal";
    }
}

TEST_F(ApplyCashTest, TheKeyboardShortensTheFormFromItsBuiltFrame) {
    openApply();
    // The frame the content was built with, before any keyboard appears.
    const platform::Rect built = apply->contentFrame();
    ASSERT_TRUE(driver.tap(amountField()));
    auto shortened = built;
    // Only the height shrinks, by the keyboard's height; the origin stays.
    shortened.size.height -= platform::Keyboard::frame().height();
    EXPECT_EQ(apply->contentView()->frame(), shortened);
    // This point is inside the content below the amount field, and tapping it hides the keyboard.
    ASSERT_TRUE(driver.tapAt({20, 64 + 220}));
    EXPECT_FALSE(platform::Keyboard::isVisible());
    // The frame returns to the built one, not to the shortened frame plus the keyboard height.
    EXPECT_EQ(apply->contentView()->frame(), built);
}

TEST_F(ApplyCashTest, TheBackButtonReturns) {
    openApply();
    // The point of the back button in the navigation bar.
    ASSERT_TRUE(driver.tapAt({15, 42})) << driver.lastFailure();
    // Lets the pop animation finish.
    driver.advance(1);
    EXPECT_EQ(nav->topViewController(), home);
}

}  // namespace
