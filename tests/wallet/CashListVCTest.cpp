/*
 * Exercises the withdrawal-record screen, which reads one of two lists, pending or paid, chosen by
 * a two-part toggle and sent as isGrant 0 or 1. A PVACashListVC is pushed over a PBBaseVC home;
 * its load shows the overlay, and a pull-down re-reads the chosen list without it. The tests pin
 * the rows built from each record's fields and what a toggle repaints and empties before its
 * reply. They also cover replies that hold no list, fail, or belong to the list no longer chosen,
 * how a 401 renewal repeats a read, and that popping releases the screen.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "WalletFixture.h"
#include "kit/PBBaseVC.h"
#include "platform/graphics/Color.h"
#include "platform/ui/RefreshHeaderView.h"
#include "platform/ui/TableView.h"
#include "wallet/PVACashListCell.h"
#include "wallet/PVACashListVC.h"

namespace {

using platform::Color;
using platform::Json;

// Text colour of the chosen half of the toggle; the other half is light gray.
const Color kOrange = Color::rgb(255, 136, 7);

// Builds one record with every field a cell reads; the field-kind test overrides single fields on
// top of it.
Json record(const std::string& type, Json amount, const std::string& number, const std::string& time) {
    return {{"GrantType", type},      {"Amount", std::move(amount)}, {"BankName", "中国招商银行"},
            {"UserName", "演示用户"}, {"CardNumber", number},        {"CreateTime", time}};
}

// One pending P币 record; its 16-character card number ends in 2347.
Json pendingList() { return Json::array({record("P币", 100, "6214837555012347", "2026-03-15 10:00:00")}); }

// Two paid records; the second card number has 19 characters, so 15 stars come before its last
// four.
Json paidList() {
    return Json::array({record("金币", 100, "6214837555012347", "2016-02-01 10:30:00"),
                        record("P币", 100, "6222024000123456788", "2016-01-18 10:00:00")});
}

// What one row shows.
struct Row {
    // The order matches the five labels read by rows(). The defaulted == lets whole row lists be
    // compared, and << prints them when a comparison fails.
    std::string type, amount, bank, card, time;
    bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& r) {
    return out << r.type << " | " << r.amount << " | " << r.bank << " | " << r.card << " | " << r.time;
}

class CashListTest : public WalletTest {
protected:
    // Pushes the screen and pumps, which sends the first list read; the reply is left pending.
    std::shared_ptr<PVACashListVC> open() {
        home = show(std::make_shared<PBBaseVC>());
        screen = std::make_shared<PVACashListVC>();
        nav->pushViewController(screen, true);
        driver.pump();
        return screen;
    }
    // Answers that first read, with the pending list by default.
    void openLoaded(const Json& list = pendingList()) {
        open();
        ASSERT_TRUE(answerOk(kWithdrawalsListPath, list));
    }

    // Only visible cells are read, so a long list yields just its top rows here.
    std::vector<Row> rows() {
        std::vector<Row> out;
        for (auto& cell : screen->tableView()->visibleCells())
            if (auto c = std::dynamic_pointer_cast<PVACashListCell>(cell))
                out.push_back({c->mTypeLabel->text(), c->mAmountLabel->text(), c->mBankLabel->text(),
                               c->mCardLabel->text(), c->mTimeLabel->text()});
        return out;
    }
    // The isGrant parameter of the most recent list request.
    std::string lastIsGrant() const { return sentParameters(kWithdrawalsListPath).back().at("isGrant"); }
    std::shared_ptr<platform::Label> toggleLabel(int64_t tag) const {
        return std::dynamic_pointer_cast<platform::Label>(screen->topView()->viewWithTag(tag));
    }
    // Frame of the sliding underline under the chosen half.
    platform::Rect indicator() const { return screen->topView()->viewWithTag(PVACashListVC::kIndicatorTag)->frame(); }
    bool pull() { return driver.pullDown(screen->tableView()); }
    bool refreshing() const { return screen->refreshHeaderView()->isRefreshing(); }

    std::shared_ptr<PBBaseVC> home;
    std::shared_ptr<PVACashListVC> screen;
};

TEST_F(CashListTest, TheLoadReadsThePendingList) {
    open();
    for (const char* shown : {"提现记录", "待打款", "已打款"}) EXPECT_TRUE(driver.isShowing(shown)) << shown;
    EXPECT_EQ(overlayTitle(), "正在加载...");
    EXPECT_EQ(sentParameters(kWithdrawalsListPath).back(),
              (std::map<std::string, std::string>{{"uid", "10001"}, {"isGrant", "0"}}));
    const double w = platform::Screen::main().width, h = platform::Screen::main().height;
    // The table starts 104 points down and fills the rest of the screen height.
    EXPECT_EQ(screen->tableView()->frame(), (platform::Rect{0, 104, w, h - 104}));
    EXPECT_EQ(toggleLabel(PVACashListVC::kPendingLabelTag)->textColor(), kOrange);
    EXPECT_EQ(toggleLabel(PVACashListVC::kPaidLabelTag)->textColor(), Color::lightGrayColor());
    // The 120-point indicator is centred in the left half: (w/2 − 120)/2, which is (187.5 − 120)/2
    // = 33.75 for w = 375.
    EXPECT_EQ(indicator(), (platform::Rect{(w / 2 - 120) / 2, 38, 120, 2}));

    ASSERT_TRUE(answerOk(kWithdrawalsListPath, pendingList()));
    EXPECT_FALSE(overlayShown());
    // The card number is masked but for its last four characters: 16 characters give 12 stars.
    EXPECT_EQ(rows(), (std::vector<Row>{{"P币", "100", "中国招商银行（户名：演示用户）", "银行卡号：************2347",
                                         "申请时间：2026-03-15 10:00:00"}}));
    auto cell = screen->tableView()->visibleCells().front();
    EXPECT_EQ(cell->frame().height(), 80);
    // Rows are read-only: a tap only deselects.
    ASSERT_TRUE(driver.selectRow(screen->tableView(), {0, 0}));
    EXPECT_EQ(screen->tableView()->indexPathForSelectedRow(), std::nullopt);
    EXPECT_EQ(nav->topViewController(), screen);
}

TEST_F(CashListTest, TheSelectedHalfSendsNothing) {
    Json many = Json::array();
    for (int i = 0; i < 20; ++i) many.push_back(record("P币", 100 * (i + 1), "6214837555012347", "2026-03-15"));
    openLoaded(many);
    // Scrolled down, so the offset check below shows the tap on the chosen half did not reload or
    // reset the table.
    screen->tableView()->setContentOffset({0, 400});
    ASSERT_TRUE(driver.tapTag(PVACashListVC::kToolButtonTag)) << driver.lastFailure();
    EXPECT_EQ(sent(kWithdrawalsListPath), 1u);
    EXPECT_EQ(screen->cashList().size(), 20u);
    EXPECT_EQ(screen->tableView()->contentOffset().y, 400);
}

TEST_F(CashListTest, ATogglePaintsMovesEmptiesThenReads) {
    openLoaded();
    const double w = platform::Screen::main().width;
    ASSERT_TRUE(driver.tapTag(PVACashListVC::kToolButtonTag + 1)) << driver.lastFailure();
    EXPECT_EQ(screen->grantType(), 1);
    EXPECT_EQ(toggleLabel(PVACashListVC::kPaidLabelTag)->textColor(), kOrange);
    EXPECT_EQ(toggleLabel(PVACashListVC::kPendingLabelTag)->textColor(), Color::lightGrayColor());
    // Moved to the centre of the right half: (3w/2 − 120)/2, which is 221.25 for w = 375.
    EXPECT_EQ(indicator(), (platform::Rect{(3 * w / 2 - 120) / 2, 38, 120, 2}));
    EXPECT_TRUE(rows().empty()) << "the old list vanishes before the reply";
    EXPECT_EQ(lastIsGrant(), "1");
    EXPECT_EQ(overlayTitle(), "正在加载...");
    ASSERT_TRUE(answerOk(kWithdrawalsListPath, paidList()));
    auto paid = rows();
    ASSERT_EQ(paid.size(), 2u);
    // Paid records label their time as a payment time, not a request time.
    EXPECT_EQ(paid[0].time, "打款时间：2016-02-01 10:30:00");
    EXPECT_EQ(paid[1].card, "银行卡号：***************6788");
    // The paid list shows from the top.
    EXPECT_EQ(screen->tableView()->contentOffset().y, 0);

    ASSERT_TRUE(driver.tapTag(PVACashListVC::kToolButtonTag)) << driver.lastFailure();
    EXPECT_EQ(indicator(), (platform::Rect{(w / 2 - 120) / 2, 38, 120, 2}));
    EXPECT_EQ(lastIsGrant(), "0");
    ASSERT_TRUE(answerOk(kWithdrawalsListPath, pendingList()));
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].time, "申请时间：2026-03-15 10:00:00");
}

// A record's fields of any kind give a row: texts as they are, numbers in
// their plain form, anything else nothing; the number is masked by characters.
TEST_F(CashListTest, EachRecordShowsWhateverItsFieldsHold) {
    struct Case {
        const char* name;
        Json fields;  // merged over a plain record
        std::string type, amount, card;
    };
    // Masking counts characters, not bytes: the ten-character Chinese number keeps its last four
    // as written. Four characters or fewer stay unmasked, and a numeric card number shows nothing.
    // A numeric amount or kind shows its plain form, a whole double losing its fraction, and any
    // other kind shows empty.
    const std::vector<Case> cases = {
        {"19 characters", {{"CardNumber", "6222024000123456788"}}, "P币", "100", "银行卡号：***************6788"},
        {"16 characters", {{"CardNumber", "6214837555012347"}}, "P币", "100", "银行卡号：************2347"},
        {"4 characters", {{"CardNumber", "2347"}}, "P币", "100", "银行卡号：2347"},
        {"3 characters", {{"CardNumber", "347"}}, "P币", "100", "银行卡号：347"},
        {"Chinese", {{"CardNumber", "招商银行卡号一二三四"}}, "P币", "100", "银行卡号：******一二三四"},
        {"number not text", {{"CardNumber", 6214837555012347LL}}, "P币", "100", "银行卡号："},
        {"no number", {{"CardNumber", nullptr}}, "P币", "100", "银行卡号："},
        {"fractional amount", {{"Amount", 100.5}}, "P币", "100.5", "银行卡号：************2347"},
        {"whole double amount", {{"Amount", 200.0}}, "P币", "200", "银行卡号：************2347"},
        {"amount text", {{"Amount", "300.00"}}, "P币", "300.00", "银行卡号：************2347"},
        {"amount of another kind", {{"Amount", true}}, "P币", "", "银行卡号：************2347"},
        {"kind as a number", {{"GrantType", 1}}, "1", "100", "银行卡号：************2347"},
        {"kind of another kind", {{"GrantType", Json::array({"P币"})}}, "", "100", "银行卡号：************2347"},
    };
    Json list = Json::array();
    for (const auto& c : cases) {
        // Each case starts from the plain record and overrides only the fields it names.
        Json r = record("P币", 100, "6214837555012347", "2026-03-15 10:00:00");
        r.update(c.fields);
        list.push_back(r);
    }
    // Elements that are not records are skipped.
    list.push_back("P币");
    list.push_back(nullptr);
    openLoaded(list);
    // Only the records count; the text and the null added last are skipped.
    EXPECT_EQ(screen->cashList().size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // Rows below the fold too: the table's own question for the row.
        auto cell = std::dynamic_pointer_cast<PVACashListCell>(
            screen->cellForRowAtIndexPath(*screen->tableView(), {0, static_cast<int64_t>(i)}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->mTypeLabel->text(), cases[i].type);
        EXPECT_EQ(cell->mAmountLabel->text(), cases[i].amount);
        EXPECT_EQ(cell->mCardLabel->text(), cases[i].card);
        EXPECT_EQ(cell->mBankLabel->text(), "中国招商银行（户名：演示用户）");
        EXPECT_EQ(cell->mTimeLabel->text(), "申请时间：2026-03-15 10:00:00");
    }
    // With no fields at all, the static helpers still print their captions; timeText with 1 uses
    // the paid caption.
    EXPECT_EQ(PVACashListVC::bankText(Json::object()), "（户名：）");
    EXPECT_EQ(PVACashListVC::timeText(Json::object(), 1), "打款时间：");
}

TEST_F(CashListTest, AReadThatHoldsNoListKeepsTheRows) {
    struct Case {
        const char* name;
        Json result;
        bool kept;  // else the list empties without a message
    };
    // A Result that is present but no list keeps the old rows, while an empty list or null empties
    // them.
    const std::vector<Case> cases = {
        {"an object", {{"GrantType", "P币"}}, true},
        {"text", "[]", true},
        {"a number", 3, true},
        {"empty", Json::array(), false},
        {"null", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With the overlay: the unreadable reply's text.
        openLoaded();
        ASSERT_TRUE(driver.tapTag(PVACashListVC::kToolButtonTag + 1));
        ASSERT_TRUE(answerOk(kWithdrawalsListPath, paidList()));
        ASSERT_TRUE(driver.tapTag(PVACashListVC::kToolButtonTag));
        ASSERT_TRUE(answerOk(kWithdrawalsListPath, pendingList()));
        // The pulled read never shows a message, whatever its Result holds.
        ASSERT_TRUE(pull());
        ASSERT_TRUE(answerOk(kWithdrawalsListPath, c.result));
        EXPECT_EQ(shownMessage(), std::nullopt) << "the pull-down is silent";
        EXPECT_FALSE(refreshing());
        EXPECT_EQ(rows().size(), c.kept ? 1u : 0u);

        openLoaded(paidList());
        ASSERT_TRUE(pull());
        ASSERT_TRUE(answerOk(kWithdrawalsListPath, pendingList()));
        // The toggle has already emptied the rows, so even a kept Result leaves none; only this
        // overlay read reports the unreadable format.
        ASSERT_TRUE(driver.tapTag(PVACashListVC::kToolButtonTag + 1));
        ASSERT_TRUE(answerOk(kWithdrawalsListPath, c.result));
        if (c.kept) {
            EXPECT_EQ(shownMessage(), "未能读取数据，因为它的格式不正确。");
        } else {
            EXPECT_EQ(shownMessage(), std::nullopt);
        }
        dismissMessage();
        EXPECT_TRUE(rows().empty()) << "emptied by the toggle, and nothing read";
    }
    // A missing "Result" is an empty list.
    openLoaded();
    ASSERT_TRUE(pull());
    // A success reply with no Result empties the list, as an empty array would.
    ASSERT_TRUE(answer(kWithdrawalsListPath, {{"StatusCode", 1}}));
    EXPECT_TRUE(rows().empty());
}

TEST_F(CashListTest, AFailedReadAfterAToggleLeavesTheNewHalfEmpty) {
    openLoaded();
    ASSERT_TRUE(driver.tapTag(PVACashListVC::kToolButtonTag + 1));
    // After the time-out the toggle stays on the paid half, and the emptied list is not refilled
    // from the pending one.
    ASSERT_TRUE(timeOut(kWithdrawalsListPath));
    EXPECT_EQ(shownMessage(), "请求超时");
    dismissMessage();
    EXPECT_EQ(screen->grantType(), 1);
    EXPECT_EQ(toggleLabel(PVACashListVC::kPaidLabelTag)->textColor(), kOrange);
    EXPECT_TRUE(rows().empty());
}

TEST_F(CashListTest, APullDownReplacesTheListInPlaceSilently) {
    openLoaded();
    ASSERT_TRUE(driver.tapTag(PVACashListVC::kToolButtonTag + 1));
    ASSERT_TRUE(answerOk(kWithdrawalsListPath, paidList()));
    ASSERT_TRUE(pull()) << driver.lastFailure();
    EXPECT_TRUE(refreshing());
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(lastIsGrant(), "1");
    // The pulled reply replaces the two paid rows with one, keeping the chosen half.
    ASSERT_TRUE(answerOk(kWithdrawalsListPath, Json::array({paidList()[0]})));
    EXPECT_FALSE(refreshing());
    EXPECT_EQ(rows().size(), 1u);

    ASSERT_TRUE(pull());
    // A refused pull shows nothing and keeps the rows, but still ends the refresh.
    ASSERT_TRUE(answer(kWithdrawalsListPath, {{"StatusCode", 0}, {"Message", "查询失败"}}));
    EXPECT_EQ(shownMessage(), std::nullopt);
    EXPECT_FALSE(refreshing());
    EXPECT_EQ(rows().size(), 1u);
}

// A reply for the list no longer chosen is dropped, yet it still ends its pull-down.
TEST_F(CashListTest, APulledReplyOfTheOtherListChangesNothing) {
    openLoaded();
    ASSERT_TRUE(pull());
    // The pull asked for the pending list; toggling to paid before its reply means that reply only
    // ends the refresh.
    ASSERT_TRUE(driver.tapTag(PVACashListVC::kToolButtonTag + 1)) << driver.lastFailure();
    ASSERT_TRUE(answerOk(kWithdrawalsListPath, pendingList()));
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(refreshing());
    EXPECT_TRUE(overlayShown()) << "the paid list's read is still out";
    ASSERT_TRUE(answerOk(kWithdrawalsListPath, paidList()));
    EXPECT_EQ(rows().size(), 2u);

    // The same for a failure: no alert for a list no longer chosen.
    ASSERT_TRUE(driver.tapTag(PVACashListVC::kToolButtonTag));
    ASSERT_TRUE(answerOk(kWithdrawalsListPath, pendingList()));
    ASSERT_TRUE(pull());
    ASSERT_TRUE(driver.tapTag(PVACashListVC::kToolButtonTag + 1));
    // The first reply out, the pulled pending read, times out; its list is no longer chosen, so no
    // alert shows, and the paid read still fills the rows.
    ASSERT_TRUE(timeOut(kWithdrawalsListPath));
    EXPECT_EQ(shownMessage(), std::nullopt);
    ASSERT_TRUE(answerOk(kWithdrawalsListPath, paidList()));
    EXPECT_EQ(rows().size(), 2u);
}

TEST_F(CashListTest, APulledUnauthorizedReadEndsAtOnceAndRepeatsSilently) {
    std::vector<PBLoginRenewal::Completion> held;
    // Holds each renewal's completion, so the test decides when and how it answers.
    PBLoginRenewal::install([&held](PBLoginRenewal::Completion done) { held.push_back(std::move(done)); });
    openLoaded();
    ASSERT_TRUE(pull());
    ASSERT_TRUE(answer401(kWithdrawalsListPath));
    EXPECT_FALSE(refreshing()) << "ended before the renewal answers";
    ASSERT_EQ(held.size(), 1u);
    held.front()(true);
    settle();
    // Three reads: the load, the pull, and the one repeated after the renewal.
    ASSERT_EQ(sent(kWithdrawalsListPath), 3u);
    // The repeat goes without the overlay, as the pulled read did.
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(lastIsGrant(), "0");
    ASSERT_TRUE(answer401(kWithdrawalsListPath));
    EXPECT_EQ(held.size(), 1u) << "a second 401 renews nothing";
    EXPECT_EQ(shownMessage(), std::nullopt);
    // The pending row from before the pull remains.
    EXPECT_EQ(rows().size(), 1u);
}

// The read with the overlay is sent again after a renewal, unless the other
// list was chosen meanwhile.
TEST_F(CashListTest, ARenewedReadRepeatsOnlyForTheChosenList) {
    std::vector<PBLoginRenewal::Completion> held;
    PBLoginRenewal::install([&held](PBLoginRenewal::Completion done) { held.push_back(std::move(done)); });
    open();
    // The load's own overlay read gets a 401 and waits for the renewal.
    ASSERT_TRUE(answer401(kWithdrawalsListPath));
    ASSERT_EQ(held.size(), 1u);
    held.back()(true);
    settle();
    ASSERT_EQ(sent(kWithdrawalsListPath), 2u);
    EXPECT_EQ(overlayTitle(), "正在加载...");
    ASSERT_TRUE(answerOk(kWithdrawalsListPath, pendingList()));

    ASSERT_TRUE(driver.tapTag(PVACashListVC::kToolButtonTag + 1));
    // The paid read gets a 401; toggling back to pending before the renewal answers means nothing
    // is resent for it.
    ASSERT_TRUE(answer401(kWithdrawalsListPath));
    ASSERT_TRUE(driver.tapTag(PVACashListVC::kToolButtonTag));
    ASSERT_TRUE(answerOk(kWithdrawalsListPath, pendingList()));
    held.back()(true);
    settle();
    EXPECT_EQ(sent(kWithdrawalsListPath), 4u) << "the paid list is no longer chosen";
    EXPECT_EQ(rows().size(), 1u);
}

TEST_F(CashListTest, TheBackButtonReturnsAndLetsTheScreenGo) {
    openLoaded();
    std::weak_ptr<PVACashListVC> weak = screen;
    // A tap at the top left hits the back button.
    ASSERT_TRUE(driver.tapAt({15, 42})) << driver.lastFailure();
    driver.advance(1);
    EXPECT_EQ(nav->topViewController(), home);
    // Once the test drops its own pointer, nothing else, such as a pending callback, may keep the
    // screen alive.
    screen.reset();
    driver.pump();
    EXPECT_TRUE(weak.expired());
}

}  // namespace
