/*
 * Drives the withdrawal-finished screen through the wallet fixture. Each test pushes a
 * PVACashFinshedVC, set with an amount string and a card record, over a plain PBBaseVC home, then
 * pumps the driver and reads labels by tag or by their text. The tests pin several behaviours: the
 * summary line built from the card's fields, and the amount line kept digit for digit as decimal
 * text. They also check the full-screen layout with no navigation view, middle truncation of a
 * long summary, the status bar style tied to the screen being shown, and the road back to the cash
 * account after a real request.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WalletFixture.h"
#include "kit/PBBaseVC.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "wallet/PVAApplyCashVC.h"
#include "wallet/PVACashFinshedVC.h"
#include "wallet/PVACashVC.h"

namespace {

using platform::Json;

class CashFinshedTest : public WalletTest {
protected:
    // Resets the screen profile before the base teardown, so a profile that one test sets, such as
    // the 320-point one below, does not leak into the next test.
    void TearDown() override {
        platform::Screen::reset();
        WalletTest::TearDown();
    }

    // Amount and card are set before the push, so the screen already has them when its view loads;
    // the pump runs the push to its end. Calling this again, as the table test does for each case,
    // replaces home and finished with new screens stacked on the old ones.
    std::shared_ptr<PVACashFinshedVC> openFinished(const std::string& amount, const Json& card) {
        home = show(std::make_shared<PBBaseVC>());
        finished = std::make_shared<PVACashFinshedVC>();
        finished->amount = amount;
        finished->bankInfo = card;
        nav->pushViewController(finished, true);
        driver.pump();
        return finished;
    }
    // Looks the tag up inside the pushed screen's content view. An empty pointer means no view has
    // that tag, or the view is no Label.
    std::shared_ptr<platform::Label> line(int64_t tag) const {
        return std::dynamic_pointer_cast<platform::Label>(finished->contentView()->viewWithTag(tag));
    }

    std::shared_ptr<PBBaseVC> home;
    std::shared_ptr<PVACashFinshedVC> finished;
};

TEST_F(CashFinshedTest, TheLinesNameTheCardAndTheAmountExactly) {
    struct Case {
        const char* name;
        std::string amount;
        Json card;
        std::string summary;
        std::string amountLine;
    };
    // The amount goes in as text, and each expected line keeps every digit with two decimals, so
    // no float or double may sit between input and label. A bank code with no name leaves the part
    // before the branch empty, and each missing or wrongly typed field prints as nothing.
    const std::vector<Case> cases = {
        {"a thousand", "1000", bankCard(3001, 8, "南山支行", "张三", "6228480402564890018"),
         "中国农业银行（南山支行）（户名：张三）尾号0018", "￥1000.00"},
        {"a hundred, a bank without a name", "100", bankCard(3001, 3, "南山支行", "张三", "6228480402564890018"),
         "（南山支行）（户名：张三）尾号0018", "￥100.00"},
        // Single precision would show 123456704.
        {"beyond single precision", "123456700", bankCard(3001, "12", "罗湖支行", "李四", "62"),
         "农村商业银行（罗湖支行）（户名：李四）尾号62", "￥123456700.00"},
        {"beyond a double", "123456789012345678901234567800", bankCard(3001, 1, "a", "b", "6217000000000000"),
         "中国建设银行（a）（户名：b）尾号0000", "￥123456789012345678901234567800.00"},
        {"missing fields", "200", Json::object(), "（）（户名：）尾号", "￥200.00"},
        {"fields of other types",
         "300",
         {{"BankType", nullptr}, {"RegBank", 7}, {"UserName", Json::array()}, {"CardNumber", 6228}},
         "（）（户名：）尾号",
         "￥300.00"},
    };
    // Each case opens a fresh screen on top of the earlier ones; only the newest one, held in
    // finished, is read.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openFinished(c.amount, c.card);
        ASSERT_TRUE(line(PVACashFinshedVC::kSummaryTag));
        EXPECT_EQ(line(PVACashFinshedVC::kSummaryTag)->text(), c.summary);
        EXPECT_EQ(line(PVACashFinshedVC::kAmountTag)->text(), c.amountLine);
    }
    // amountLine is a static formatter, checked directly: zero and a one-decimal value are both
    // padded to two decimals.
    EXPECT_EQ(PVACashFinshedVC::amountLine("0"), "￥0.00");
    EXPECT_EQ(PVACashFinshedVC::amountLine("12.5"), "￥12.50");
}

TEST_F(CashFinshedTest, TheScreenShowsItsTextsWithoutANavigationView) {
    openFinished("100", bankCard(3001, 4, "科技园支行", "演示用户", "6222024000123456788"));
    for (const char* shown :
         {"提现申请已提交", "银行卡", "提现金额", "完成", "提示：每周的周一系统会对提现款项进行支付打款（节假日顺延）"})
        EXPECT_TRUE(driver.isShowing(shown)) << shown;
    // Collects the image names of every shown image view. Only the finish picture may appear, so a
    // back-arrow image would fail the comparison below.
    std::vector<std::string> images;
    for (auto& view : driver.findAll<platform::ImageView>())
        if (view->image()) images.push_back(view->image()->name());
    EXPECT_EQ(images, std::vector<std::string>{"提现完成.png"}) << "no back arrow, no navigation view";
    // The content view spans the whole screen bounds, not an area under a bar.
    EXPECT_EQ(finished->contentView()->frame(), platform::Screen::main().bounds());
    auto note = std::dynamic_pointer_cast<platform::Label>(
        driver.findByText("提示：每周的周一系统会对提现款项进行支付打款（节假日顺延）"));
    ASSERT_TRUE(note);
    // The note allows two lines and really uses both at the default profile.
    EXPECT_EQ(note->numberOfLines(), 2);
    EXPECT_EQ(note->displayedLines().size(), 2u) << "wrapped at any character";
}

// At 320 points the summary is cut in the middle: its beginning and the last
// four digits stay in sight, while the label keeps the whole text.
TEST_F(CashFinshedTest, ALongSummaryKeepsTheLastFourDigitsInSight) {
    // 320 wide, 568 high, scale 2; TearDown restores the default afterwards.
    platform::Screen::setProfile({320, 568, 2});
    const Json card = bankCard(3001, 12, "深圳市南山区科技园支行营业部", "欧阳明月", "6217000000000008888");
    openFinished("100", card);
    auto summary = line(PVACashFinshedVC::kSummaryTag);
    ASSERT_TRUE(summary);
    // At this profile the summary label is 220 points wide, too narrow for the text checked next.
    EXPECT_EQ(summary->frame().width(), 220);
    EXPECT_EQ(summary->text(), "农村商业银行（深圳市南山区科技园支行营业部）（户名：欧阳明月）尾号8888");
    auto drawn = summary->displayedLines();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_NE(drawn[0], summary->text());
    EXPECT_NE(drawn[0].find("…"), std::string::npos) << drawn[0];
    // rfind at position 0 asserts that the drawn line starts with the bank name.
    EXPECT_EQ(drawn[0].rfind("农村", 0), 0u) << drawn[0];
    const std::string end = "尾号8888";
    ASSERT_GE(drawn[0].size(), end.size());
    // The tail must survive truncation exactly, character for character.
    EXPECT_EQ(drawn[0].substr(drawn[0].size() - end.size()), end) << drawn[0];
}

TEST_F(CashFinshedTest, TheStatusBarIsDarkOnlyWhileTheScreenShows) {
    auto& app = platform::Application::shared();
    // Starting from the light style lets the test see both changes: to Default while shown, and
    // back to light after leaving.
    app.setStatusBarStyle(platform::StatusBarStyle::LightContent);
    openFinished("100", bankCard(3001, 4, "科技园支行", "演示用户", "6222024000123456788"));
    EXPECT_EQ(app.statusBarStyle(), platform::StatusBarStyle::Default);
    ASSERT_TRUE(driver.tapText("完成")) << driver.lastFailure();
    // Advancing one second lets the pop animation finish before the style and the top screen are
    // checked.
    driver.advance(1);
    EXPECT_EQ(app.statusBarStyle(), platform::StatusBarStyle::LightContent);
    EXPECT_EQ(nav->topViewController(), home);
}

// The whole road from the cash account: "完成" returns to it, past the request.
TEST_F(CashFinshedTest, DoneReturnsToTheCashAccount) {
    // Answers the five reads the cash account sends on load. It then walks the request screen:
    // type 100, submit, confirm the alert and answer the apply call.
    auto cash = show(std::make_shared<PVACashVC>());
    ASSERT_TRUE(answerOk(kCoinsPath, 356.5));
    ASSERT_TRUE(answerOk(kGoldPath, 120));
    ASSERT_TRUE(answerOk(kUsableCoinsPath, 300));
    ASSERT_TRUE(answerOk(kUsableGoldPath, 100));
    ASSERT_TRUE(answerOk(kBankListPath, twoCards()));
    ASSERT_TRUE(driver.tapText("提现申请")) << driver.lastFailure();
    driver.advance(1);
    ASSERT_TRUE(driver.typeText(driver.findByText("输入提现金额"), "100"));
    ASSERT_TRUE(driver.tapText("申请提现"));
    ASSERT_TRUE(driver.tapAlertButton("确定"));
    ASSERT_TRUE(answerOk(kApplyByCoinsPath, nullptr));
    driver.advance(1);
    ASSERT_TRUE(std::dynamic_pointer_cast<PVACashFinshedVC>(nav->topViewController()));
    EXPECT_TRUE(driver.isShowing("中国工商银行（科技园支行）（户名：演示用户）尾号6788")) << driver.printScreen();
    EXPECT_TRUE(driver.isShowing("￥100.00"));

    ASSERT_TRUE(driver.tapText("完成")) << driver.lastFailure();
    driver.advance(1);
    // Done pops past the request screen straight to the cash account, which is left alone on the
    // stack.
    EXPECT_EQ(nav->viewControllers(), (platform::NavigationController::Stack{cash}));
    EXPECT_TRUE(driver.isShowing("现金账户"));
    EXPECT_FALSE(driver.isShowing("申请提现"));
    // Only the load's bank-list read went out; returning to the account triggers no new one.
    EXPECT_EQ(sent(kBankListPath), 1u) << "coming back reloads nothing";
}

}  // namespace
