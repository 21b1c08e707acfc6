/*
 * Tests the cash account screen. On load it sends five reads: two balances, two usable balances
 * and the bank-card list, all under one loading overlay that only the bank-list reply removes. The
 * table holds a header row at index 0, then one row per card. Selecting a card opens the editor,
 * swiping deletes it after confirmation, and the apply button follows the bank-list reads and
 * deletions. The tests cover reply order, balance formatting, odd card data, deletions that
 * survive list changes and renewals, silent pull-down failures, one login shared by concurrent
 * 401s, and navigation in and out of the screen.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "WalletFixture.h"
#include "app/AppDelegate.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/RefreshHeaderView.h"
#include "platform/ui/SideMenuController.h"
#include "platform/ui/TableView.h"
#include "shell/PVATabBarVC.h"
#include "wallet/PVAApplyCashVC.h"
#include "wallet/PVACashCell.h"
#include "wallet/PVACashListVC.h"
#include "wallet/PVACashVC.h"
#include "wallet/PVAEditBankVC.h"

namespace {

using platform::Json;

// Every load and every pull-down sends these five paths, each once.
const std::vector<const char*> kFiveReads = {kCoinsPath, kGoldPath, kUsableCoinsPath, kUsableGoldPath, kBankListPath};

class CashTest : public WalletTest {
protected:
    // Shows the screen as the fixture's content; its load sends the five reads and leaves them
    // unanswered.
    std::shared_ptr<PVACashVC> open() {
        screen = show(std::make_shared<PVACashVC>());
        return screen;
    }

    // Answers the five reads of a load or a pull-down.
    void answerReads(const Json& cards = twoCards()) {
        ASSERT_TRUE(answerOk(kCoinsPath, 356.5));
        ASSERT_TRUE(answerOk(kGoldPath, 120));
        ASSERT_TRUE(answerOk(kUsableCoinsPath, 300));
        ASSERT_TRUE(answerOk(kUsableGoldPath, 100));
        // The bank list is answered last, so the overlay stays up through the balance replies.
        ASSERT_TRUE(answerOk(kBankListPath, cards));
    }
    void openLoaded(const Json& cards = twoCards()) {
        open();
        answerReads(cards);
    }

    // Reads a header label by tag. The placeholder makes a missing label fail a comparison instead
    // of dereferencing null.
    std::string label(int64_t tag) const {
        auto l = std::dynamic_pointer_cast<platform::Label>(screen->headerView()->viewWithTag(tag));
        return l ? l->text() : "<no label>";
    }
    // The card lines on screen, top to bottom.
    std::vector<std::string> cardLines() {
        std::vector<std::string> lines;
        for (auto& cell : screen->tableView()->visibleCells())
            if (auto c = std::dynamic_pointer_cast<PVACashCell>(cell)) lines.push_back(c->mBankLabel->text());
        return lines;
    }
    // Card ids as text, in list order, whatever JSON type each Id holds.
    std::vector<std::string> cardIds() const {
        std::vector<std::string> ids;
        for (const auto& c : screen->bankList()) ids.push_back(platform::textValue(c["Id"]));
        return ids;
    }
    bool applyEnabled() const { return screen->applyCashButton()->isEnabled(); }

    bool pull() { return driver.pullDown(screen->tableView()); }
    // Swipes the card row and taps its delete control.
    bool tapDelete(int64_t row) {
        auto table = screen->tableView();
        if (!driver.swipeRow(table, {0, row})) return false;
        return driver.tap(table->deleteConfirmationButton());
    }
    // Taps the last subview of the overlay's first child, which the cancellation case uses to
    // cancel the read; settle then runs whatever the cancel queued.
    void tapOverlay() {
        auto box = window->viewWithTag(PBLoadingView::kTag)->subviews().front();
        EXPECT_TRUE(driver.tap(box->subviews().back())) << driver.lastFailure();
        settle();
    }

    // A renewal the test answers when it chooses.
    void holdRenewal() {
        PBLoginRenewal::install([this](PBLoginRenewal::Completion done) {
            // Counts every renewal the screen asks for; completions wait until answerRenewal.
            ++renewals;
            heldRenewals.push_back(std::move(done));
        });
    }
    void answerRenewal(bool ok) {
        // The held completions are moved out first, so a completion that starts a new renewal adds
        // to a fresh list rather than the one being walked.
        auto held = std::move(heldRenewals);
        heldRenewals.clear();
        for (auto& done : held) done(ok);
        settle();
    }

    std::shared_ptr<PVACashVC> screen;
    std::vector<PBLoginRenewal::Completion> heldRenewals;
};

TEST_F(CashTest, TheLoadSendsTheFiveReadsUnderTheHeaderRow) {
    open();
    EXPECT_TRUE(driver.isShowing("现金账户"));
    for (const char* text :
         {"P币", "金币", "可用P币：", "可用金币：", "提现申请", "提现记录", "添加银行卡", "你的银行卡信息"})
        EXPECT_TRUE(driver.isShowing(text)) << text;
    // Before any reply the table has only the header row.
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 1);
    EXPECT_EQ(overlayTitle(), "正在加载...");
    for (const char* path : kFiveReads) EXPECT_EQ(sent(path), 1u) << path;
    const std::map<std::string, std::string> uid = {{"uid", "10001"}};
    EXPECT_EQ(sentParameters(kCoinsPath).front(), uid);
    EXPECT_EQ(sentParameters(kGoldPath).front(), uid);
    EXPECT_EQ(sentParameters(kBankListPath).front(), uid);
    // The usable-balance reads carry no uid.
    EXPECT_TRUE(sentParameters(kUsableCoinsPath).front().empty());
    EXPECT_TRUE(sentParameters(kUsableGoldPath).front().empty());

    answerReads();
    EXPECT_EQ(cardLines(), (std::vector<std::string>{"中国工商银行（科技园支行）（户名：演示用户）",
                                                     "中国招商银行（南山支行）（户名：演示用户）"}));
    EXPECT_TRUE(driver.isShowing("6222024000123456788"));
    EXPECT_TRUE(applyEnabled());
}

// Each reply writes only its own part; the overlay goes with the bank list.
TEST_F(CashTest, EachReadTakesItsOwnReplyInAnyOrder) {
    const std::map<std::string, std::pair<int64_t, std::string>> shows = {
        {kCoinsPath, {PVACashVC::kCoinTag, "356.50"}},
        {kGoldPath, {PVACashVC::kGoldTag, "120.00"}},
        {kUsableCoinsPath, {PVACashVC::kUsableCoinsTag, "可用P币：300.00"}},
        {kUsableGoldPath, {PVACashVC::kUsableGoldTag, "可用金币：100.00"}},
    };
    const std::map<std::string, Json> results = {{kCoinsPath, 356.5},
                                                 {kGoldPath, 120},
                                                 {kUsableCoinsPath, 300},
                                                 {kUsableGoldPath, 100},
                                                 {kBankListPath, twoCards()}};
    const std::vector<std::vector<const char*>> orders = {
        {kBankListPath, kCoinsPath, kGoldPath, kUsableCoinsPath, kUsableGoldPath},
        {kUsableGoldPath, kUsableCoinsPath, kGoldPath, kCoinsPath, kBankListPath},
        {kGoldPath, kBankListPath, kUsableGoldPath, kCoinsPath, kUsableCoinsPath},
    };
    for (const auto& order : orders) {
        SCOPED_TRACE(order.front());
        open();
        std::map<std::string, bool> answered;
        for (const char* path : order) {
            ASSERT_TRUE(answerOk(path, results.at(path)));
            answered[path] = true;
            // The overlay stays until the bank-list reply, whatever order the other replies arrive
            // in.
            EXPECT_EQ(overlayShown(), !answered[kBankListPath]) << path;
            EXPECT_EQ(screen->bankList().size(), answered[kBankListPath] ? 2u : 0u);
            for (const auto& [p, tagText] : shows) {
                // Unanswered usable labels still show their caption; the plain balances show
                // nothing.
                std::string before = p == kUsableCoinsPath ? "可用P币：" : p == kUsableGoldPath ? "可用金币：" : "";
                EXPECT_EQ(label(tagText.first), answered[p] ? tagText.second : before) << p;
            }
        }
        // No read is left pending once all five are answered.
        EXPECT_TRUE(transport->pending().empty());
    }
}

// Only an amount (PBAmountOf) is shown; anything else is as if the read failed.
TEST_F(CashTest, BalanceLabelsShowTwoDecimalsOrKeepTheirText) {
    struct Case {
        const char* name;
        Json reply;
        const char* shown;  // nullptr: the label keeps "1.00"
    };
    // Text counts as a number only when it is wholly numeric after trimming blanks. Infinities,
    // NaN and values too large for cents are refused, a reply without Result counts as zero, and a
    // value beyond float precision keeps its cents.
    const std::vector<Case> cases = {
        {"number", okReply(1234.5), "1234.50"},
        {"numeric text", okReply("1234.5"), "1234.50"},
        {"more digits than a float holds", okReply(1234567.89), "1234567.89"},
        {"whole number", okReply(7), "7.00"},
        {"no Result", {{"StatusCode", 1}}, "0.00"},
        {"null", okReply(nullptr), nullptr},
        {"text that is no number", okReply("abc"), nullptr},
        {"a number with more after it", okReply("12abc"), nullptr},
        {"a list", okReply(Json::array({5})), nullptr},
        {"true", okReply(true), nullptr},
        {"text of an infinite number", okReply("1e309"), nullptr},
        {"text of a negative infinite number", okReply("-1e309"), nullptr},
        {"NaN", okReply("NaN"), nullptr},
        {"too large for cents", okReply(1e308), nullptr},
        {"a date", okReply("2016/13/45"), nullptr},
        {"blanks around a number", okReply(" 12.5 "), "12.50"},
        {"three decimals", okReply(12.345), "12.35"},
    };
    const std::vector<std::pair<const char*, std::pair<int64_t, std::string>>> labels = {
        {kCoinsPath, {PVACashVC::kCoinTag, ""}},
        {kGoldPath, {PVACashVC::kGoldTag, ""}},
        {kUsableCoinsPath, {PVACashVC::kUsableCoinsTag, "可用P币："}},
        {kUsableGoldPath, {PVACashVC::kUsableGoldTag, "可用金币："}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        // Each case first loads with 1 everywhere, so a refused reply visibly leaves 1.00.
        for (const auto& [path, tagPrefix] : labels) ASSERT_TRUE(answerOk(path, 1));
        ASSERT_TRUE(answerOk(kBankListPath, Json::array()));
        // The pull sends the five reads again; the case's reply goes to each of the four balances
        // in turn.
        ASSERT_TRUE(pull());
        for (const auto& [path, tagPrefix] : labels) {
            ASSERT_TRUE(answer(path, c.reply));
            const std::string expected = tagPrefix.second + (c.shown ? c.shown : "1.00");
            EXPECT_EQ(label(tagPrefix.first), expected) << path;
        }
        // Answering the bank list ends the pull before the next case opens a fresh screen.
        ASSERT_TRUE(answerOk(kBankListPath, Json::array()));
    }

    // 1e309 as a JSON number: the reply does not parse, and the read fails silently.
    open();
    for (const auto& [path, tagPrefix] : labels) ASSERT_TRUE(answerOk(path, 1));
    ASSERT_TRUE(answerOk(kBankListPath, Json::array()));
    ASSERT_TRUE(pull());
    for (const auto& [path, tagPrefix] : labels) {
        // The raw body holds 1e309 as a number literal, which does not parse, so the label keeps
        // 1.00 and no alert shows.
        ASSERT_TRUE(transport->reply(path, 200, R"({"StatusCode":1,"Message":"","Result":1e309})"));
        settle();
        EXPECT_EQ(label(tagPrefix.first), tagPrefix.second + "1.00") << path;
    }
    EXPECT_EQ(shownMessage(), std::nullopt);
}

TEST_F(CashTest, CardLinesNameTheBankByItsCode) {
    // Code 8, as a number or as text, names the same bank; code 3 gives no name, leaving only the
    // branch and the holder.
    openLoaded(Json::array({bankCard(1, 8, "南山支行", "张三", "6228480402564890018"),
                            bankCard(2, "8", "福田支行", "李四", "6228480402564890026"),
                            bankCard(3, 3, "罗湖支行", "王五", "6228480402564890034")}));
    EXPECT_EQ(cardLines(),
              (std::vector<std::string>{"中国农业银行（南山支行）（户名：张三）",
                                        "中国农业银行（福田支行）（户名：李四）", "（罗湖支行）（户名：王五）"}));
    // The full card number appears unmasked on this screen.
    EXPECT_TRUE(driver.isShowing("6228480402564890034"));
}

// Wrong types never crash: elements that are no card are skipped, fields that
// are no text show empty, a "Result" that is no list keeps what is shown.
TEST_F(CashTest, AnOddBankListKeepsTheScreenReadable) {
    // The number 7 and the text x are skipped. The last card's numeric RegBank shows as empty, and
    // BankType given as the text 4 still names a bank.
    openLoaded(Json::array({7,
                            bankCard(1, 8, "南山支行", "张三", "6228"),
                            "x",
                            {{"Id", 2}, {"BankType", "4"}, {"RegBank", 9}, {"CardNumber", Json::array()}}}));
    EXPECT_EQ(cardLines(),
              (std::vector<std::string>{"中国农业银行（南山支行）（户名：张三）", "中国工商银行（）（户名：）"}));

    ASSERT_TRUE(pull());
    for (const char* path : {kCoinsPath, kGoldPath, kUsableCoinsPath, kUsableGoldPath}) answerOk(path, 1);
    // A Result that is an object, not a list, keeps the two shown cards but disables apply.
    ASSERT_TRUE(answerOk(kBankListPath, {{"Id", 5}}));
    EXPECT_EQ(shownMessage(), std::nullopt) << "the pulled read is silent";
    EXPECT_EQ(screen->bankList().size(), 2u);
    EXPECT_FALSE(applyEnabled());
    EXPECT_FALSE(screen->refreshHeaderView()->isRefreshing());

    // The read with the overlay says so, as for a body that is not JSON.
    screen->getBankList();
    ASSERT_TRUE(answerOk(kBankListPath, "cards"));
    EXPECT_EQ(shownMessage(), "未能读取数据，因为它的格式不正确。");
    EXPECT_EQ(screen->bankList().size(), 2u);
    EXPECT_FALSE(applyEnabled());
    EXPECT_FALSE(overlayShown());
}

// The "提现申请" rule: enabled exactly by a successful bank-list reply.
struct ApplyCase {
    const char* name;
    // The class is declared inside the parameter type, so the case lambdas can take the fixture
    // defined below.
    std::function<void(class ApplyRuleTest&)> steps;
    bool enabled;
};

// The using declarations open the protected helpers to the case lambdas; cash and finger expose
// screen and driver.
class ApplyRuleTest : public CashTest, public ::testing::WithParamInterface<ApplyCase> {
public:
    using CashTest::answer;
    using CashTest::answer401;
    using CashTest::answerOk;
    using CashTest::holdRenewal;
    using CashTest::open;
    using CashTest::openLoaded;
    using CashTest::pull;
    using CashTest::tapDelete;
    using CashTest::tapOverlay;
    using CashTest::timeOut;
    std::shared_ptr<PVACashVC> cash() const { return screen; }
    platform::testing::Driver& finger() { return driver; }
};

TEST_P(ApplyRuleTest, TheButtonFollowsTheBankList) {
    GetParam().steps(*this);
    EXPECT_EQ(screen->applyCashButton()->isEnabled(), GetParam().enabled);
    // Disabled, it does not answer a tap; enabled, it opens the request with the cards.
    size_t before = nav->viewControllers().size();
    driver.tap(screen->applyCashButton());
    EXPECT_EQ(nav->viewControllers().size(), before + (GetParam().enabled ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(
    CashTest, ApplyRuleTest,
    ::testing::Values(ApplyCase{"EmptyList", [](ApplyRuleTest& t) { t.openLoaded(Json::array()); }, true},
                      ApplyCase{"StatusCodeZero",
                                [](ApplyRuleTest& t) {
                                    t.open();
                                    t.answer(kBankListPath, {{"StatusCode", 0}, {"Message", "查询失败"}});
                                    // Dismisses the refusal's alert.
                                    t.finger().tapAlertButton("确定");
                                },
                                false},
                      ApplyCase{"TimedOut",
                                [](ApplyRuleTest& t) {
                                    t.openLoaded();
                                    t.pull();
                                    t.timeOut(kBankListPath);
                                },
                                false},
                      ApplyCase{"UnauthorizedBeforeTheRenewal",
                                [](ApplyRuleTest& t) {
                                    t.holdRenewal();
                                    t.openLoaded();
                                    t.pull();
                                    t.answer401(kBankListPath);
                                },
                                false},
                      ApplyCase{"Cancelled",
                                [](ApplyRuleTest& t) {
                                    t.openLoaded();
                                    t.cash()->getBankList();
                                    t.tapOverlay();
                                },
                                false},
                      ApplyCase{"DeletingTheLastCard",
                                [](ApplyRuleTest& t) {
                                    t.openLoaded(
                                        Json::array({bankCard(1, 8, "南山支行", "张三", "6228480402564890018")}));
                                    // Row 1 is the first card, just below the header row.
                                    t.tapDelete(1);
                                    t.finger().tapAlertButton("确定");
                                    t.answerOk(kRemoveBankPath, nullptr);
                                },
                                false},
                      ApplyCase{"DeletingOneOfTwo",
                                [](ApplyRuleTest& t) {
                                    t.openLoaded();
                                    t.tapDelete(1);
                                    t.finger().tapAlertButton("确定");
                                    t.answerOk(kRemoveBankPath, nullptr);
                                },
                                true},
                      ApplyCase{"ALaterPullDown",
                                [](ApplyRuleTest& t) {
                                    t.open();
                                    t.answer(kBankListPath, {{"StatusCode", 0}, {"Message", ""}});
                                    t.pull();
                                    t.answerOk(kBankListPath, Json::array());
                                },
                                true}),
    [](const ::testing::TestParamInfo<ApplyCase>& info) { return std::string(info.param.name); });

TEST_F(CashTest, TheApplyButtonOpensTheRequestWithACopyOfTheCards) {
    openLoaded();
    ASSERT_TRUE(driver.tapText("提现申请")) << driver.lastFailure();
    auto apply = std::dynamic_pointer_cast<PVAApplyCashVC>(nav->topViewController());
    ASSERT_TRUE(apply);
    // The request screen receives a card list equal to the one shown.
    EXPECT_EQ(apply->cardList, screen->bankList());
    nav->popViewControllerAnimated(false);

    ASSERT_TRUE(driver.tapText("提现记录")) << driver.lastFailure();
    EXPECT_TRUE(std::dynamic_pointer_cast<PVACashListVC>(nav->topViewController()));
    // The records read their list under the overlay.
    ASSERT_TRUE(answerOk(kWithdrawalsListPath, Json::array()));
    nav->popViewControllerAnimated(false);

    ASSERT_TRUE(driver.tapText("添加银行卡")) << driver.lastFailure();
    auto add = std::dynamic_pointer_cast<PVAEditBankVC>(nav->topViewController());
    ASSERT_TRUE(add);
    // Adding opens the editor in mode 0 with no bank info, while a card row opens it in mode 1
    // with that card.
    EXPECT_EQ(add->editMode(), 0);
    EXPECT_FALSE(add->bankInfo());
    nav->popViewControllerAnimated(false);
    // Coming back reloads nothing.
    EXPECT_EQ(sent(kBankListPath), 1u);
}

TEST_F(CashTest, ACardRowOpensTheEditorAndTheHeaderRowNothing) {
    openLoaded();
    // Row 2 is the second card, so the editor gets twoCards()[1].
    ASSERT_TRUE(driver.selectRow(screen->tableView(), {0, 2})) << driver.lastFailure();
    auto editor = std::dynamic_pointer_cast<PVAEditBankVC>(nav->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->editMode(), 1);
    EXPECT_EQ(editor->bankInfo(), twoCards()[1]);
    nav->popViewControllerAnimated(false);
    // Returning leaves no row selected.
    EXPECT_EQ(screen->tableView()->indexPathForSelectedRow(), std::nullopt);

    // Row 0 is the header row: tapping it pushes nothing.
    ASSERT_TRUE(screen->tableView()->tapRowAtIndexPath({0, 0}));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_FALSE(screen->tableView()->swipeToDelete({0, 0})) << "the header row cannot be deleted";
}

TEST_F(CashTest, CancellingTheDeletionSendsNothing) {
    openLoaded();
    ASSERT_TRUE(tapDelete(1)) << driver.lastFailure();
    EXPECT_EQ(driver.alertTitle(), std::nullopt);
    EXPECT_EQ(driver.alertMessage(), "你确定要删除银行卡？");
    EXPECT_EQ(driver.alertButtons(), (std::vector<std::string>{"取消", "确定"}));
    // Swiping row 1 gives selectPath 0.
    EXPECT_EQ(screen->selectPath(), 0);
    ASSERT_TRUE(driver.tapAlertButton("取消"));
    EXPECT_EQ(sent(kRemoveBankPath), 0u);
    // Cancelling also closes the row's delete control.
    EXPECT_EQ(screen->tableView()->deleteConfirmationButton(), nullptr) << "the row's control closed";
    EXPECT_EQ(screen->bankList().size(), 2u);
}

TEST_F(CashTest, AConfirmedDeletionRemovesThatCard) {
    openLoaded();
    ASSERT_TRUE(tapDelete(2)) << driver.lastFailure();
    ASSERT_TRUE(driver.tapAlertButton("确定"));
    EXPECT_EQ(overlayTitle(), "删除中...");
    EXPECT_EQ(sentParameters(kRemoveBankPath).back(),
              (std::map<std::string, std::string>{{"bankId", "3002"}, {"uid", "10001"}}));
    ASSERT_TRUE(answerOk(kRemoveBankPath, nullptr));
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(cardIds(), std::vector<std::string>{"3001"});
    EXPECT_EQ(cardLines(), std::vector<std::string>{"中国工商银行（科技园支行）（户名：演示用户）"});
}

TEST_F(CashTest, AFailedDeletionSaysWhyAndClosesTheRow) {
    struct Case {
        const char* name;
        std::function<void()> fail;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"time-out", [this] { timeOut(kRemoveBankPath); }, "请求超时"},
        {"refused",
         [this] {
             answer(kRemoveBankPath, {{"StatusCode", 0}, {"Message", "银行卡不存在"}});
         },
         "银行卡不存在"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openLoaded();
        ASSERT_TRUE(tapDelete(1)) << driver.lastFailure();
        ASSERT_TRUE(driver.tapAlertButton("确定"));
        c.fail();
        // Both failures hide the overlay, show their own message, close the row's delete control
        // and keep both cards.
        EXPECT_FALSE(overlayShown());
        EXPECT_EQ(shownMessage(), c.message);
        EXPECT_EQ(screen->tableView()->deleteConfirmationButton(), nullptr);
        EXPECT_EQ(screen->bankList().size(), 2u);
        dismissMessage();
    }
}

TEST_F(CashTest, ARenewedDeletionRemovesTheSameCard) {
    holdRenewal();
    openLoaded();
    ASSERT_TRUE(tapDelete(1)) << driver.lastFailure();
    ASSERT_TRUE(driver.tapAlertButton("确定"));
    ASSERT_TRUE(answer401(kRemoveBankPath));
    EXPECT_EQ(renewals, 1);
    EXPECT_EQ(shownMessage(), std::nullopt);
    EXPECT_NE(screen->tableView()->deleteConfirmationButton(), nullptr) << "not reloaded before the renewal";

    // Meanwhile a pull-down puts the card in another row.
    ASSERT_TRUE(pull());
    for (const char* path : {kCoinsPath, kGoldPath, kUsableCoinsPath, kUsableGoldPath}) answerOk(path, 1);
    ASSERT_TRUE(answerOk(kBankListPath, Json::array({twoCards()[1], twoCards()[0]})));

    // After the renewal the deletion is resent for the confirmed card, id 3001, though that card
    // now sits in the second row.
    answerRenewal(true);
    auto sentIds = sentParameters(kRemoveBankPath);
    ASSERT_EQ(sentIds.size(), 2u);
    EXPECT_EQ(sentIds[1].at("bankId"), "3001");
    ASSERT_TRUE(answerOk(kRemoveBankPath, nullptr));
    // Only that card is dropped from the reordered list.
    EXPECT_EQ(cardIds(), std::vector<std::string>{"3002"});
}

// The confirmed card is the one deleted and dropped, whatever the list became meanwhile.
TEST_F(CashTest, AListReplacedDuringTheDeletionLosesOnlyTheConfirmedCard) {
    struct Case {
        const char* name;
        Json newList;
        std::vector<std::string> left;
    };
    const Json third = bankCard("3003", 1, "福田支行", "演示用户", "6217000000000000000");
    const std::vector<Case> cases = {
        {"moved", Json::array({third, twoCards()[1], twoCards()[0]}), {"3003", "3002"}},
        {"gone already", Json::array({twoCards()[1], third}), {"3002", "3003"}},
        {"emptied", Json::array(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openLoaded();
        ASSERT_TRUE(tapDelete(1)) << driver.lastFailure();
        ASSERT_TRUE(driver.tapAlertButton("确定"));
        // A refresh runs while the deletion is out, so the list is replaced before the deletion's
        // reply.
        screen->getRefreshCashInfo();
        for (const char* path : {kCoinsPath, kGoldPath, kUsableCoinsPath, kUsableGoldPath}) answerOk(path, 1);
        ASSERT_TRUE(answerOk(kBankListPath, c.newList));
        ASSERT_TRUE(answerOk(kRemoveBankPath, nullptr));
        EXPECT_EQ(sentParameters(kRemoveBankPath).back().at("bankId"), "3001");
        // Only id 3001 is dropped from whatever list arrived; if it is already gone, the others
        // all stay.
        EXPECT_EQ(cardIds(), c.left);
        // Apply stays enabled only while some card remains.
        EXPECT_EQ(screen->applyCashButton()->isEnabled(), !c.left.empty());
    }
}

TEST_F(CashTest, APulledUnauthorizedListEndsAtOnceAndReadsAgainWithTheOverlay) {
    holdRenewal();
    openLoaded();
    ASSERT_TRUE(pull());
    EXPECT_TRUE(screen->refreshHeaderView()->isRefreshing());
    // A pull shows the header's refreshing state, not the overlay.
    EXPECT_FALSE(overlayShown());
    ASSERT_TRUE(answer401(kBankListPath));
    EXPECT_FALSE(screen->refreshHeaderView()->isRefreshing()) << "ended before the renewal answered";
    EXPECT_EQ(renewals, 1);

    answerRenewal(true);
    // Three bank-list reads: the load, the pull, and the repeat after the renewal, which now has
    // the overlay.
    EXPECT_EQ(sent(kBankListPath), 3u);
    EXPECT_EQ(overlayTitle(), "正在加载...");
    // The read after the renewal shows its failures and renews nothing more.
    ASSERT_TRUE(answer401(kBankListPath));
    EXPECT_EQ(renewals, 1);
    EXPECT_FALSE(overlayShown());
    EXPECT_TRUE(shownMessage().has_value());
}

TEST_F(CashTest, APulledListFailsSilentlyAndEndsThePullDown) {
    openLoaded();
    ASSERT_TRUE(pull());
    ASSERT_TRUE(answer(kBankListPath, {{"StatusCode", 0}, {"Message", "查询失败"}}));
    EXPECT_EQ(shownMessage(), std::nullopt);
    EXPECT_FALSE(screen->refreshHeaderView()->isRefreshing());
    // The refused pull keeps both cards.
    EXPECT_EQ(screen->bankList().size(), 2u);
    // The balance reads do not end a pull-down.
    ASSERT_TRUE(pull());
    for (const char* path : {kCoinsPath, kGoldPath, kUsableCoinsPath, kUsableGoldPath}) answerOk(path, 2);
    EXPECT_TRUE(screen->refreshHeaderView()->isRefreshing());
    // Only the bank-list reply ends the refresh.
    ASSERT_TRUE(answerOk(kBankListPath, Json::array()));
    EXPECT_FALSE(screen->refreshHeaderView()->isRefreshing());
}

// One login renews all five reads, and each is sent once more.
TEST_F(CashTest, FiveConcurrentUnauthorizedReadsShareOneLogin) {
    // The AppDelegate is built before opening; with it the five 401s lead to a single login
    // request.
    auto app = std::make_shared<AppDelegate>();
    open();
    for (const char* path : kFiveReads) ASSERT_TRUE(answer401(path)) << path;
    EXPECT_EQ(sent(kLoginPath), 1u);
    // A successful login with a new token; each read is then resent once, under the overlay.
    ASSERT_TRUE(answer(kLoginPath, {{"StatusCode", 1}, {"Result", {{"Id", "10001"}, {"LoginToken", "token-2"}}}}));
    for (const char* path : kFiveReads) EXPECT_EQ(sent(path), 2u) << path;
    EXPECT_EQ(overlayTitle(), "正在加载...");
    // A second 401 renews nothing.
    for (const char* path : kFiveReads) ASSERT_TRUE(answer401(path)) << path;
    // Clears the failure alert from the second round of 401s.
    dismissMessage();
    EXPECT_EQ(sent(kLoginPath), 1u);
    for (const char* path : kFiveReads) EXPECT_EQ(sent(path), 2u) << path;
}

TEST_F(CashTest, AFailureAfterTheScreenWentStillShowsItsAlert) {
    open();
    std::weak_ptr<PVACashVC> weak = screen;
    screen.reset();
    // Replacing the root and dropping nav and screen releases the screen while its reads are still
    // pending.
    window->setRootViewController(std::make_shared<PBBaseVC>());
    nav.reset();
    driver.pump();
    ASSERT_TRUE(weak.expired());
    ASSERT_TRUE(answer(kBankListPath, {{"StatusCode", 0}, {"Message", "查询失败"}}));
    EXPECT_FALSE(overlayShown());
    // The refusal still alerts and the overlay is gone although the screen no longer exists; a
    // later balance reply shows nothing.
    EXPECT_EQ(shownMessage(), "查询失败");
    dismissMessage();
    ASSERT_TRUE(answerOk(kCoinsPath, 5));
    EXPECT_EQ(shownMessage(), std::nullopt);
}

TEST_F(CashTest, TheMenuRowOpensTheCashAccountAndItsBackButtonReturns) {
    // Opens through the side-menu row; the content is a navigation controller with the cash screen
    // on top.
    auto opened = openFromMenu("提现功能");
    ASSERT_TRUE(opened.content);
    screen = std::dynamic_pointer_cast<PVACashVC>(opened.content->topViewController());
    ASSERT_TRUE(screen);
    EXPECT_TRUE(driver.isShowing("现金账户")) << driver.printScreen();
    answerReads();
    expectBackToMenu(opened);
}

// Outside a side menu the back button has nowhere to go.
TEST_F(CashTest, TheBackButtonWithoutAMenuDoesNothing) {
    openLoaded();
    // The tap reaches the back button, yet the stack and the window's root stay as they were.
    ASSERT_TRUE(driver.tapAt({15, 42})) << driver.lastFailure();
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_EQ(window->rootViewController(), nav);
}

}  // namespace
