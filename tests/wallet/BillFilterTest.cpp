/*
 * Table-driven checks of the bill filter's pure helpers. checkAmounts and checkDates turn a start
 * field and an end field into either a stored range string or a refusal text. typeOf and chosenOf
 * map three category switches to a comma-separated type string and back, and amountFields and
 * dateFields split a stored string back into its two fields. Date cases run under a TestContext
 * with the time_zone setting overridden, because the checks and dayText depend on the device zone.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Date.h"
#include "platform/core/Settings.h"
#include "platform/testing/TestContext.h"
#include "wallet/PVABillCenterFilter.h"

namespace {

using namespace PVABillCenterFilter;

// One row of a check table. stored is nullopt exactly when the pair is refused, and refusal is
// empty when the pair is accepted. Two empty fields are accepted, with an empty stored string.
struct CheckCase {
    const char* start;
    const char* end;
    std::optional<std::string> stored;
    const char* refusal;
};

// Takes the check as a plain function pointer so the amount and date checks share one table
// runner. Every row compares both stored and refusal, so each row must give both.
void expectChecks(Checked (*check)(const std::string&, const std::string&), const std::vector<CheckCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.start + "\" to \"" + c.end + "\"");
        Checked checked = check(c.start, c.end);
        EXPECT_EQ(checked.stored, c.stored);
        EXPECT_EQ(checked.refusal, c.refusal);
    }
}

// In order: the 500,000 limit before the zero end, the zero end before the order.
TEST(BillFilterTest, TheAmountCheck) {
    // The rows fix which refusal wins: an amount over the limit beats a zero end, and a zero end
    // beats a start larger than the end. "000" counts as zero. Leading zeros are dropped when
    // stored, so "007" and "020" store "7-20". A start too long for any integer type still gets
    // the over-limit refusal.
    expectChecks(checkAmounts, {
                                   {"", "", "", ""},
                                   {"0", "500000", "0-500000", ""},
                                   {"1", "500001", std::nullopt, "额度值不能大于50万"},
                                   {"600000", "0", std::nullopt, "额度值不能大于50万"},
                                   {"600000", "100", std::nullopt, "额度值不能大于50万"},
                                   {"5", "0", std::nullopt, "终止额度必须大于零"},
                                   {"0", "000", std::nullopt, "终止额度必须大于零"},
                                   {"100", "100", "100-100", ""},
                                   {"200", "100", std::nullopt, "起始额度不能大于终止额度"},
                                   {"007", "020", "7-20", ""},
                                   {"", "100", std::nullopt, "请输入起始额度"},
                                   {"100", "", std::nullopt, "请输入终止额度"},
                                   {"99999999999999999999", "1", std::nullopt, "额度值不能大于50万"},
                               });
}

// Days at 08:00 in the device's zone; equal days pass.
TEST(BillFilterTest, TheDateCheck) {
    // The TestContext is created before the zone is overridden. The same table must pass in both
    // zones, so the stored digits follow the typed day, whatever the zone's offset.
    platform::testing::TestContext context;
    for (const char* zone : {"Asia/Shanghai", "America/Los_Angeles"}) {
        SCOPED_TRACE(zone);
        platform::Settings::overrideValue("time_zone", zone);
        expectChecks(checkDates, {
                                     {"", "", "", ""},
                                     {"2015-07-01", "2015-07-01", "20150701-20150701", ""},
                                     {"2016-03-01", "2016-03-10", "20160301-20160310", ""},
                                     {"2016-03-02", "2016-03-01", std::nullopt, "起始日期不能晚于终止日期"},
                                     {"2017-01-01", "2016-12-31", std::nullopt, "起始日期不能晚于终止日期"},
                                     {"2016-03-01", "", std::nullopt, "请输入终止日期"},
                                     {"", "2016-03-01", std::nullopt, "请输入起始日期"},
                                 });
    }
}

// Position in the chosen array maps to the codes 4, 20 and 8, in that order. No category chosen
// gives "0".
TEST(BillFilterTest, CategoriesToTheTypeStringAndBack) {
    struct Case {
        std::array<bool, 3> chosen;
        const char* type;
    };
    for (const Case& c : std::vector<Case>{{{true, true, true}, "4,20,8"},
                                           {{false, false, false}, "0"},
                                           {{false, true, false}, "20"},
                                           {{true, false, true}, "4,8"},
                                           {{false, true, true}, "20,8"}}) {
        EXPECT_EQ(typeOf(c.chosen), c.type);
        // chosenOf reads "0" as all three chosen, so an all-false row expects all-true back. Every
        // other row must round-trip exactly.
        EXPECT_EQ(chosenOf(c.type), c.chosen.at(0) || c.chosen.at(1) || c.chosen.at(2)
                                        ? c.chosen
                                        : (std::array<bool, 3>{true, true, true}))
            << c.type;
    }
    // "0", no category chosen, means every category: the panel shows all three.
    EXPECT_EQ(chosenOf("0"), (std::array<bool, 3>{true, true, true}));
    // Codes are recognised in any order within the string.
    EXPECT_EQ(chosenOf("8,4"), (std::array<bool, 3>{true, false, true}));
    // Unlike "0", an empty type string selects nothing.
    EXPECT_EQ(chosenOf(""), (std::array<bool, 3>{false, false, false}));
}

// These helpers reverse the stored forms. Amounts split at the dash unchanged, and each
// eight-digit date gets its dashes back after the fourth and sixth digits.
TEST(BillFilterTest, StoredStringsShowInTheFieldsAsTyped) {
    EXPECT_EQ(amountFields(""), (std::pair<std::string, std::string>{"", ""}));
    EXPECT_EQ(amountFields("7-20"), (std::pair<std::string, std::string>{"7", "20"}));
    EXPECT_EQ(amountFields("0-500000"), (std::pair<std::string, std::string>{"0", "500000"}));
    EXPECT_EQ(dateFields(""), (std::pair<std::string, std::string>{"", ""}));
    EXPECT_EQ(dateFields("20150701-20160310"), (std::pair<std::string, std::string>{"2015-07-01", "2016-03-10"}));
}

// The same default start instant falls on different calendar days in the two zones: one day
// earlier under the American zone.
TEST(BillFilterTest, TheDayTextIsTheDeviceZonesDay) {
    platform::testing::TestContext context;
    const platform::Date at(platform::testing::TestContext::kDefaultStart);
    EXPECT_EQ(dayText(at), "2026-03-15");
    platform::Settings::overrideValue("time_zone", "America/Los_Angeles");
    EXPECT_EQ(dayText(at), "2026-03-14");
    // The zone override from above still holds for this explicit instant.
    EXPECT_EQ(dayText(platform::Date(1456797600)), "2016-02-29");
}

}  // namespace
