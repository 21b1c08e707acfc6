/*
 * Tests the bill statement parser. changeOf turns an entry's signed amount and resulting balance
 * into a "before+change->after" line, plus a direction that colorOf maps to green, red or black.
 * pageOfResult reads a reply's ResultList of day groups into a page of groups and entries with
 * their display texts. The entry helper builds one reply entry, taking its figures as Json so
 * numbers, numeric text and non-amounts can be mixed. The cases cover exact cent arithmetic, date
 * and time texts, no page versus an empty page, and the cap of 20 entries a page.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Foundation.h"
#include "wallet/PVABillCenterStatement.h"

namespace {

using platform::Json;
using namespace PVABillCenterStatement;

// Both figures are Json rather than double, so a row can pass text, null, arrays or booleans where
// a number is expected.
Json entry(const std::string& date, const std::string& title, Json amount, Json current) {
    return {{"Date", date}, {"Title", title}, {"Amount", std::move(amount)}, {"CurrentAmount", std::move(current)}};
}

TEST(BillStatementTest, TheChangeLineShowsExactCentsAndPicksItsColour) {
    const auto green = platform::Color::rgb(122, 196, 100);
    const auto red = platform::Color::rgb(253, 77, 53);
    const auto black = platform::Color::blackColor();
    struct Case {
        Json amount;
        Json current;
        const char* line;
        platform::Color color;
    };
    // The earlier balance is derived as current minus amount. For example, 123456789.12 minus
    // 100000000.01 gives 23456789.11. The change is shown unsigned after a + or - taken from its
    // sign, and every figure has two decimals.
    for (const Case& c : std::vector<Case>{
             {4.3, 331.3, "327.00+4.30->331.30", green},
             {-4.3, 327.0, "331.30-4.30->327.00", red},
             {0, 327, "327.00+0.00->327.00", black},
             // Single precision would show 1234567.88.
             {0.01, 1234567.89, "1234567.88+0.01->1234567.89", green},
             {-1234567.89, 0, "1234567.89-1234567.89->0.00", red},
             {100000000.01, 123456789.12, "23456789.11+100000000.01->123456789.12", green},
             // Numeric text, as the server may send it.
             {"0.5", "357", "356.50+0.50->357.00", green},
             {"-100.00", "257.00", "357.00-100.00->257.00", red},
             {" 2.5 ", "10", "7.50+2.50->10.00", green},
             // A change below a cent is none.
             {0.004, 10, "10.00+0.00->10.00", black},
             {-0.004, 10, "10.00+0.00->10.00", black},
             // Half a cent goes away from zero.
             {0, -0.005, "-0.01+0.00->-0.01", black},
             // Either figure no amount: no line.
             {nullptr, 10, "", black},
             {1, nullptr, "", black},
             {" 2.5yuan", "10", "", black},
             {"2016/13/45", 10, "", black},
             {1, "NaN", "", black},
             {"1e309", "1e309", "", black},
             {1, 1e308, "", black},
             {Json::array({1}), Json::object(), "", black},
             {true, 1, "", black},
             // The largest figures that fit whole cents, exact to the cent.
             {-90071992547409.91, 90071992547409.91, "180143985094819.82-90071992547409.91->90071992547409.91", red},
         }) {
        SCOPED_TRACE(c.amount.dump() + " on " + c.current.dump());
        // Every row that gives no line still expects black. A non-amount therefore has the same
        // direction as a zero change.
        Change change = changeOf(c.amount, c.current);
        EXPECT_EQ(change.line, c.line);
        EXPECT_EQ(colorOf(change.direction), c.color);
    }
}

TEST(BillStatementTest, APageReadsItsGroupsInOrderWithTheirTexts) {
    Json result = {{"ResultList", Json::array({{{"Date", "2016/03/10"},
                                                {"List", Json::array({entry("19:52", "点击广告", 1, 356.5),
                                                                      entry("09:05", "点击广告", "1.5", "355.50")})}},
                                               {{"Date", "2016/03/09"},
                                                {"List", Json::array({entry("13:37", "答题奖励", 1, 354)})}}})}};
    // Groups and entries keep the reply's order. Each entry's earlier balance comes from its own
    // figures alone: 355.50 minus 1.5 gives 354.00.
    auto page = pageOfResult(result, 20);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->groups.size(), 2u);
    // entries is counted across all groups, not per group.
    EXPECT_EQ(page->entries, 3u);
    const Group& first = page->groups[0];
    // The day text drops the year and keeps the month and day parts as given, leading zeros
    // included.
    EXPECT_EQ(first.date, "03月10日");
    // A group's balance is its first entry's CurrentAmount, formatted to cents.
    EXPECT_EQ(first.balance, "356.50");
    ASSERT_EQ(first.entries.size(), 2u);
    EXPECT_EQ(first.entries[0].time, "19点52");
    EXPECT_EQ(first.entries[0].title, "点击广告");
    EXPECT_EQ(first.entries[0].change, "355.50+1.00->356.50");
    EXPECT_EQ(first.entries[1].time, "09点05");
    EXPECT_EQ(first.entries[1].change, "354.00+1.50->355.50");
    EXPECT_EQ(page->groups[1].date, "03月09日");
    EXPECT_EQ(page->groups[1].balance, "354.00");
}

// Short or odd parts leave their text empty; nothing is read past the parts there are.
TEST(BillStatementTest, ShortDatesGiveEmptyTexts) {
    struct Case {
        Json groupDate;
        Json entryDate;
        const char* day;
        const char* time;
    };
    // Dates are split on "/" and ":" by position. The second and third parts of the group date
    // give the day text, and the first two parts of the entry date give the time. Extra parts are
    // ignored. Too few parts, or a non-string, leave the text empty. Empty parts still fill the
    // pattern, so "//" yields only the markers.
    for (const Case& c : std::vector<Case>{
             {"2016/03/10", "19:52", "03月10日", "19点52"},
             {"2016/3/1/x", "7:5:30", "3月1日", "7点5"},
             {"03/10", "1952", "", ""},
             {"", "", "", ""},
             {"//", ":", "月日", "点"},
             {20160310, 1952, "", ""},
             {nullptr, nullptr, "", ""},
         }) {
        SCOPED_TRACE(c.groupDate.dump() + " " + c.entryDate.dump());
        // The entry date starts empty and is replaced per row, so only the row's value decides the
        // time text.
        Json item = entry("", "t", 1, 1);
        item["Date"] = c.entryDate;
        auto page =
            pageOfResult({{"ResultList", Json::array({{{"Date", c.groupDate}, {"List", Json::array({item})}}})}}, 20);
        ASSERT_TRUE(page);
        ASSERT_EQ(page->groups.size(), 1u);
        EXPECT_EQ(page->groups[0].date, c.day);
        EXPECT_EQ(page->groups[0].entries.at(0).time, c.time);
    }
}

TEST(BillStatementTest, WhatIsNoPageAndWhatIsAnEmptyOne) {
    struct Case {
        const char* name;
        Json result;
        std::optional<size_t> groups;
    };
    // groups is nullopt where no page must come back. A missing, null or empty result or list
    // gives an empty page. A result or ResultList of the wrong JSON type gives none, as does a
    // group List that is present but not an array. Non-object groups are skipped, and a group
    // lacking List still counts.
    for (const Case& c : std::vector<Case>{
             {"no result", nullptr, 0},
             {"no list", Json::object(), 0},
             {"null list", {{"ResultList", nullptr}}, 0},
             {"empty list", {{"ResultList", Json::array()}}, 0},
             {"result is a list", Json::array(), std::nullopt},
             {"result is text", "ok", std::nullopt},
             {"list is an object", {{"ResultList", Json::object()}}, std::nullopt},
             {"list is text", {{"ResultList", "[]"}}, std::nullopt},
             {"a group's entries are an object",
              {{"ResultList", Json::array({{{"Date", "2016/03/10"}, {"List", Json::object()}}})}},
              std::nullopt},
             {"a group's entries are a number",
              {{"ResultList", Json::array({{{"Date", "2016/03/10"}, {"List", 3}}})}},
              std::nullopt},
             {"groups that are no objects", {{"ResultList", Json::array({1, "x", nullptr, Json::array()})}}, 0},
             {"a group without entries", {{"ResultList", Json::array({{{"Date", "2016/03/10"}}})}}, 1},
         }) {
        SCOPED_TRACE(c.name);
        auto page = pageOfResult(c.result, 20);
        EXPECT_EQ(page.has_value(), c.groups.has_value());
        // The group count is compared only when a page was both expected and returned.
        if (page && c.groups) {
            EXPECT_EQ(page->groups.size(), *c.groups);
        }
    }
}

TEST(BillStatementTest, AGroupWithoutEntriesHasADayButNoBalance) {
    auto page =
        pageOfResult({{"ResultList",
                       Json::array({{{"Date", "2016/03/10"}, {"List", Json::array()}},
                                    {{"Date", "2016/03/09"}, {"List", Json::array({7, entry("10:00", "a", 1, 5)})}}})}},
                     20);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->groups.size(), 2u);
    EXPECT_EQ(page->groups[0].date, "03月10日");
    // With no entries there is no first CurrentAmount, so the balance stays empty while the day
    // text is still read.
    EXPECT_EQ(page->groups[0].balance, "");
    EXPECT_TRUE(page->groups[0].entries.empty());
    // The element that is no object is skipped; the balance is the first entry's.
    EXPECT_EQ(page->groups[1].entries.size(), 1u);
    EXPECT_EQ(page->groups[1].balance, "5.00");
}

// A page is full by its entries, however the days split them.
TEST(BillStatementTest, EntriesAreCountedOverTheGroups) {
    // Builds one day whose entries all change by 1 but carry different balances.
    auto groupOf = [](int entries) {
        Json list = Json::array();
        for (int i = 0; i < entries; ++i) list.push_back(entry("10:00", "点击广告", 1, 10 + i));
        return Json{{"Date", "2016/03/10"}, {"List", list}};
    };
    struct Case {
        std::vector<int> groups;
        size_t entries;
    };
    // One day of 20, two days of 10 and three days of 1 all count their entries. No groups at all
    // gives an empty page with 0 entries.
    for (const Case& c : std::vector<Case>{{{20}, 20}, {{10, 10}, 20}, {{19}, 19}, {{1, 1, 1}, 3}, {{}, 0}}) {
        Json list = Json::array();
        for (int n : c.groups) list.push_back(groupOf(n));
        auto page = pageOfResult({{"ResultList", list}}, 20);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->entries, c.entries);
        EXPECT_EQ(page->groups.size(), c.groups.size());
    }
}

// Whatever the server sends, a page keeps the entries it asked for: the first
// in the reply's order, a day cut short keeping its first ones.
TEST(BillStatementTest, APageKeepsNoMoreThanItsSize) {
    struct Case {
        std::vector<int> groups;   // entries a day, in the reply
        std::vector<size_t> kept;  // entries a day, on the page
        size_t dropped;
    };
    // 20 is the size passed to pageOfResult, and the entries past it are counted in dropped. Any
    // day after the page fills is left off, even an empty one, while an empty day before the cut
    // stays as a group. For example, {0, 30, 0} keeps {0, 20} and drops 10.
    for (const Case& c : std::vector<Case>{
             {{25}, {20}, 5},
             {{10, 15}, {10, 10}, 5},
             {{20, 3}, {20}, 3},
             {{0, 30, 0}, {0, 20}, 10},
             {{19}, {19}, 0},
             {{5, 5, 5, 5, 5}, {5, 5, 5, 5}, 5},
         }) {
        Json list = Json::array();
        int n = 0;
        for (int entries : c.groups) {
            Json day = Json::array();
            // Titles number the entries across all days in reply order, so the loop at the end
            // proves the kept entries are exactly the first ones.
            for (int i = 0; i < entries; ++i, ++n) day.push_back(entry("10:00", "e" + std::to_string(n), 1, n));
            list.push_back({{"Date", "2016/03/10"}, {"List", day}});
        }
        SCOPED_TRACE(list.dump().substr(0, 80));
        auto page = pageOfResult({{"ResultList", list}}, 20);
        ASSERT_TRUE(page);
        std::vector<size_t> kept;
        std::vector<std::string> titles;
        for (const auto& group : page->groups) {
            kept.push_back(group.entries.size());
            for (const auto& e : group.entries) titles.push_back(e.title);
        }
        EXPECT_EQ(kept, c.kept);
        // entries is the kept count: the total sent, capped at 20.
        EXPECT_EQ(page->entries, std::min<size_t>(20, static_cast<size_t>(n)));
        EXPECT_EQ(page->dropped, c.dropped);
        for (size_t i = 0; i < titles.size(); ++i) EXPECT_EQ(titles[i], "e" + std::to_string(i));
    }
}

// A figure that is no amount leaves its text empty, the day's balance included.
TEST(BillStatementTest, ADayWhoseFirstBalanceIsNoAmountShowsNone) {
    // The first entry's CurrentAmount overflows a double. Its change line and the day's balance
    // are therefore both empty, while the second entry is still formatted.
    auto page = pageOfResult(
        {{"ResultList",
          Json::array({{{"Date", "2016/03/10"},
                        {"List", Json::array({entry("10:00", "a", 1, "1e309"), entry("09:00", "b", 1, 5)})}}})}},
        20);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->groups.size(), 1u);
    EXPECT_EQ(page->groups[0].balance, "");
    EXPECT_EQ(page->groups[0].entries.at(0).change, "");
    EXPECT_EQ(page->groups[0].entries.at(1).change, "4.00+1.00->5.00");
}

}  // namespace
