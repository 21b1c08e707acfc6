#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BillCenterFixture.h"
#include "wallet/PVABillCenterCell.h"

namespace {

using platform::Json;

// Only amounts (PBAmountOf) are shown: a row whose change or balance is none
// shows an empty line, a day whose first balance is none an empty balance.
TEST_F(BillCenterTest, ValuesThatAreNoAmountShowNoFigure) {
    struct Case {
        const char* name;
        Json value;
        const char* asChange;   // "Amount" of the value on a balance of 100
        const char* asBalance;  // the day's balance when its first "CurrentAmount" is the value
        const char* onBalance;  // a change of 1 onto a balance of the value
    };
    for (const Case& c : std::vector<Case>{
             {"text of an infinite number", "1e309", "", "", ""},
             {"text of a negative infinite number", "-1e309", "", "", ""},
             {"NaN", "NaN", "", "", ""},
             {"too large for cents", 1e308, "", "", ""},
             {"a date", "2016/13/45", "", "", ""},
             {"a number with more after it", "12abc", "", "", ""},
             {"blanks around a number", " 12.5 ", "87.50+12.50->100.00", "12.50", "11.50+1.00->12.50"},
             {"three decimals", 12.345, "87.65+12.35->100.00", "12.35", "11.35+1.00->12.35"},
         }) {
        SCOPED_TRACE(c.name);
        openWith(billPage({{{"Date", "2016/03/10"}, {"List", Json::array({billEntry("10:00", "a", c.value, 100)})}},
                           {{"Date", "2016/03/09"}, {"List", Json::array({billEntry("09:00", "b", 1, c.value)})}}}));
        auto table = screen->tableView();
        auto change = std::dynamic_pointer_cast<PVABillCenterCell>(table->cellForRowAtIndexPath({0, 0}));
        auto balance = std::dynamic_pointer_cast<PVABillCenterCell>(table->cellForRowAtIndexPath({1, 0}));
        ASSERT_TRUE(change && balance);
        EXPECT_EQ(change->mTitleLabel->text(), "a");
        EXPECT_EQ(change->mContentLabel->text(), c.asChange);
        EXPECT_EQ(header(0).second, "100.00");
        EXPECT_EQ(balance->mContentLabel->text(), c.onBalance);
        EXPECT_EQ(header(1), (std::pair<std::string, std::string>{"03月09日", c.asBalance}));
    }
}

}  // namespace
