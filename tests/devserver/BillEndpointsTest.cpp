/*
 * Checks the bill statement, which groups a user's entries by day, newest first, pages them by
 * entry count and filters them by kind, size and date range. DemoBillsTest walks the demo user's
 * whole history page by page. FixedBillsTest starts its own server with a fixed clock, a chosen
 * time zone and a six-entry statement, so every expected line can be written out. lines() flattens
 * a reply into "day|time|amount|balance" strings, which most expectations compare.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WalletTestSupport.h"

namespace {

constexpr const char* kBills = "v1/user/getUserBills";

// One line per entry of a reply: "group date|time|amount|balance".
std::vector<std::string> lines(const nlohmann::json& reply) {
    std::vector<std::string> out;
    const auto& result = reply["Result"];
    // A reply without a result list becomes one line holding the whole reply. The comparison then
    // fails and shows what came back, instead of throwing on a missing key.
    if (!result.is_object() || !result["ResultList"].is_array()) return {"no ResultList: " + reply.dump()};
    // Amounts are compared as their JSON text. A whole amount must therefore come back as a JSON
    // integer: 1 rather than 1.0.
    for (const auto& group : result["ResultList"])
        for (const auto& entry : group["List"])
            out.push_back(group["Date"].get<std::string>() + "|" + entry["Date"].get<std::string>() + "|" +
                          entry["Amount"].dump() + "|" + entry["CurrentAmount"].dump());
    return out;
}

class DemoBillsTest : public WalletServerTest {
protected:
    // Every filter is sent in its neutral form (type 0, empty price and date) with a page size of
    // 20. filters overrides any of them.
    nlohmann::json page(int number, std::map<std::string, std::string> filters = {}) {
        std::map<std::string, std::string> params = {{"uid", kDemoUid},  {"pageNumber", std::to_string(number)},
                                                     {"pageSize", "20"}, {"type", "0"},
                                                     {"price", ""},      {"date", ""}};
        for (auto& [key, value] : filters) params[key] = value;
        return call(kBills, params, demo);
    }
};

TEST_F(DemoBillsTest, ThreePagesEndingAtTheBalanceWithADaySplitAtTheFirstBoundary) {
    std::vector<nlohmann::json> groups;
    std::vector<size_t> pageSizes;
    // The loop runs to page 4 so that the page past the end is checked to be empty.
    for (int number = 1; number <= 4; ++number) {
        auto reply = page(number);
        ASSERT_EQ(reply["StatusCode"], 1) << reply.dump();
        size_t entries = 0;
        for (const auto& group : reply["Result"]["ResultList"]) {
            entries += group["List"].size();
            groups.push_back(group);
        }
        pageSizes.push_back(entries);
        // The first entry of page 1 carries the current balance. The last day on page 1 appears
        // again as the first group of page 2, because a day's entries are split at the page
        // boundary.
        if (number == 1) {
            auto first = reply["Result"]["ResultList"][0]["List"][0];
            EXPECT_EQ(first["CurrentAmount"], 356.5);
            auto second = page(2)["Result"]["ResultList"][0];
            EXPECT_EQ(reply["Result"]["ResultList"].back()["Date"], second["Date"]) << "the split day";
        }
    }
    ASSERT_EQ(pageSizes.size(), 4u);
    EXPECT_EQ(pageSizes[0], 20u);
    EXPECT_EQ(pageSizes[1], 20u);
    EXPECT_GT(pageSizes[2], 0u);
    EXPECT_LE(pageSizes[2], 20u);
    EXPECT_EQ(pageSizes[3], 0u);

    // Newest first, and each balance is the older one plus the change.
    std::vector<nlohmann::json> entries;
    // A starting value later than any "yyyy/MM/dd" day. The days are compared as text, which
    // orders them correctly because every field is zero-padded.
    std::string previousDay = "9999/99/99";
    for (const auto& group : groups) {
        std::string day = group["Date"];
        EXPECT_LE(day, previousDay);
        previousDay = day;
        for (const auto& entry : group["List"]) entries.push_back(entry);
    }
    bool referral = false;
    // Balances are compared in whole cents via llround, so floating-point sums cannot break the
    // equality. Entry i's balance must equal the next, older balance plus entry i's amount, as in
    // 31.51 = 30.51 + 1.
    for (size_t i = 0; i + 1 < entries.size(); ++i) {
        auto cents = [](const nlohmann::json& v) { return std::llround(v.get<double>() * 100); };
        EXPECT_EQ(cents(entries[i]["CurrentAmount"]),
                  cents(entries[i + 1]["CurrentAmount"]) + cents(entries[i]["Amount"]))
            << i;
        referral |= entries[i]["Title"] == "感恩奖励" && entries[i]["Type"] == "8";
    }
    EXPECT_TRUE(referral);
    // The oldest balance equals its own amount, so the history starts from nothing.
    EXPECT_EQ(std::llround(entries.back()["CurrentAmount"].get<double>() * 100),
              std::llround(entries.back()["Amount"].get<double>() * 100));  // from nothing
}

TEST_F(DemoBillsTest, ALikeAndAWithdrawalComeFirstWithTheirBalances) {
    // From 356.5, the like adds 0.5 to make 357 and the withdrawal takes 100 to leave 257. These
    // are the two newest lines, newest first.
    ASSERT_EQ(call("v1/user/makeMoney", {{"uid", kDemoUid}, {"aid", "2001"}}, demo)["StatusCode"], 1);
    ASSERT_EQ(call("v1/userBankWithdrawals/applyCashByCoins",
                   {{"uid", kDemoUid}, {"bankId", "3001"}, {"amount", "100"}}, demo)["StatusCode"],
              1);
    auto first = lines(page(1));
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(first[0], "2026/03/15|10:00|-100|257");
    EXPECT_EQ(first[1], "2026/03/15|10:00|0.5|357");
    // Type 20 keeps only the withdrawals.
    auto withdrawals = page(1, {{"type", "20"}})["Result"]["ResultList"][0]["List"][0];
    EXPECT_EQ(withdrawals["Title"], "平台提现");
}

TEST_F(DemoBillsTest, MalformedRequestsAreRefused) {
    // Each case breaks one parameter. Type lists have an empty item or the wrong separator. Prices
    // are not two whole numbers in order, or have too large an upper end. Dates are not two real
    // eight-digit days in order (Feb 30, month 13, reversed), or give one day only. Page numbers
    // and sizes are out of range.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"type", "a"},
        {"type", "4,"},
        {"type", ",4"},
        {"type", "4;20"},
        {"price", "5"},
        {"price", "5-"},
        {"price", "-5"},
        {"price", "5-1"},
        {"price", "1-2-3"},
        {"price", "a-b"},
        {"price", "1-9999999999"},
        {"date", "2016-03-01"},
        {"date", "2016030-20160301"},
        {"date", "20160230-20160301"},
        {"date", "20161301-20161302"},
        {"date", "20160302-20160301"},
        {"date", "20160301"},
        {"pageNumber", "0"},
        {"pageNumber", "x"},
        {"pageNumber", "-1"},
        {"pageSize", "0"},
        {"pageSize", "1000"},
    };
    for (const auto& [key, value] : cases) EXPECT_TRUE(refused(page(1, {{key, value}}))) << key << "=" << value;
    // The demo token with the newcomer's uid is refused, and a request with no token is answered
    // 401.
    EXPECT_TRUE(refused(call(kBills, {{"uid", kNewUid}, {"pageNumber", "1"}, {"pageSize", "20"}}, demo)));
    EXPECT_EQ(get(kBills, {{"uid", kDemoUid}}, "").status, 401);
}

// A fixed statement: days around midnight in Shanghai, each kind, sizes at the edges.
const char* const kFixedData = R"({
  "users": [{"Id": 10001, "Phone": "13800138000", "Password": "dca20a3ba16b09a7", "Integral": 31.51, "Gold": 0}],
  "bills": [
    {"Uid": 10001, "Code": "8", "Title": "感恩奖励", "Amount": 50, "Time": "2016-02-28T10:00:00+08:00"},
    {"Uid": 10001, "Code": "4", "Title": "点击广告", "Amount": 0.5, "Time": "2016-02-29T12:00:00+08:00"},
    {"Uid": 10001, "Code": "4", "Title": "点击广告", "Amount": 5, "Time": "2016-03-01T00:30:00+08:00"},
    {"Uid": 10001, "Code": "20", "Title": "平台提现", "Amount": -30, "Time": "2016-03-01T23:30:00+08:00"},
    {"Uid": 10001, "Code": "5", "Title": "答题奖励", "Amount": 5.01, "Time": "2016-03-02T00:30:00+08:00"},
    {"Uid": 10001, "Code": "4", "Title": "点击广告", "Amount": 1, "Time": "2016-03-02T08:00:00+08:00"}
  ]
})";

class FixedBillsTest : public DevServerTest {
protected:
    // The base SetUp is replaced so that every test starts in Shanghai's zone. A test may call
    // useZone again to restart in another zone.
    void SetUp() override { useZone("Asia/Shanghai"); }

    void useZone(const std::string& zone) {
        devserver::DevServer::Options options;
        options.dayStampDigits = "739";
        options.timeZone = zone;
        // The clock is fixed, so nothing the server computes from the time depends on when the
        // test runs.
        options.clock = [] { return kNow; };
        // A running server is stopped first, which lets useZone be called again in the middle of a
        // test.
        if (server) server->stop();
        server = std::make_unique<devserver::DevServer>(options);
        ASSERT_TRUE(server->start());
        // The data is loaded before logging in, so the token belongs to the fixed statement's
        // user.
        server->data().replace(nlohmann::json::parse(kFixedData));
        token = logIn();
        ASSERT_FALSE(token.empty());
    }

    std::vector<std::string> bills(std::map<std::string, std::string> params) {
        // The uid is always the demo user's and overwrites any uid given.
        params["uid"] = kDemoUid;
        return lines(get(kBills, params, token).json());
    }

    std::string token;
};

// A page size of 3 counts entries, not days: three entries span two days.
TEST_F(FixedBillsTest, PagesCountEntriesAndGroupByDay) {
    auto reply = get(kBills, {{"uid", kDemoUid}, {"pageNumber", "1"}, {"pageSize", "3"}}, token).json();
    const auto& groups = reply["Result"]["ResultList"];
    ASSERT_EQ(groups.size(), 2u) << reply.dump();
    EXPECT_EQ(groups[0]["Date"], "2016/03/02");
    EXPECT_EQ(groups[0]["List"].size(), 2u);
    EXPECT_EQ(groups[1]["Date"], "2016/03/01");
    EXPECT_EQ(groups[1]["List"].size(), 1u);
    EXPECT_EQ(groups[0]["List"][0]["Title"], "点击广告");
    EXPECT_EQ(groups[0]["List"][0]["Type"], "4");

    // Balances run back from the user's 31.51. Taking 1 leaves 30.51 and taking 5.01 leaves 25.5.
    // Undoing the -30 debit gives 55.5, then 50.5, then 50.
    EXPECT_EQ(bills({{"pageNumber", "1"}, {"pageSize", "3"}}),
              (std::vector<std::string>{"2016/03/02|08:00|1|31.51", "2016/03/02|00:30|5.01|30.51",
                                        "2016/03/01|23:30|-30|25.5"}));
    // The split day comes again at the top of the next page.
    EXPECT_EQ(
        bills({{"pageNumber", "2"}, {"pageSize", "3"}}),
        (std::vector<std::string>{"2016/03/01|00:30|5|55.5", "2016/02/29|12:00|0.5|50.5", "2016/02/28|10:00|50|50"}));
    // Six entries fill exactly two pages of 3, so page 3 is empty. Without paging parameters the
    // first page of 20 holds all six.
    EXPECT_TRUE(bills({{"pageNumber", "3"}, {"pageSize", "3"}}).empty());
    // Without paging parameters: the first page of 20.
    EXPECT_EQ(bills({}).size(), 6u);
}

TEST_F(FixedBillsTest, FiltersByKindSizeAndDay) {
    const struct {
        std::map<std::string, std::string> filter;
        std::vector<std::string> times;  // "MM-dd HH:mm" of the entries, newest first
    } cases[] = {
        {{{"type", "0"}}, {"03/02 08:00", "03/02 00:30", "03/01 23:30", "03/01 00:30", "02/29 12:00", "02/28 10:00"}},
        {{{"type", ""}}, {"03/02 08:00", "03/02 00:30", "03/01 23:30", "03/01 00:30", "02/29 12:00", "02/28 10:00"}},
        {{{"type", "4"}}, {"03/02 08:00", "03/01 00:30", "02/29 12:00"}},
        {{{"type", "4,20,8"}}, {"03/02 08:00", "03/01 23:30", "03/01 00:30", "02/29 12:00", "02/28 10:00"}},
        {{{"type", "20"}}, {"03/01 23:30"}},
        // Sizes in whole P币, both ends included, debits by their size.
        {{{"price", "1-5"}}, {"03/02 08:00", "03/01 00:30"}},
        {{{"price", "0-1"}}, {"03/02 08:00", "02/29 12:00"}},
        {{{"price", "30-30"}}, {"03/01 23:30"}},
        {{{"price", "100-500000"}}, {}},
        // Days in the server's zone, both included.
        {{{"date", "20160301-20160301"}}, {"03/01 23:30", "03/01 00:30"}},
        {{{"date", "20160229-20160301"}}, {"03/01 23:30", "03/01 00:30", "02/29 12:00"}},
        {{{"date", "20150701-20160227"}}, {}},
        {{{"type", "4"}, {"date", "20160301-20160302"}}, {"03/02 08:00", "03/01 00:30"}},
        {{{"type", "4,5"}, {"price", "5-10"}, {"date", "20160301-20160302"}}, {"03/02 00:30", "03/01 00:30"}},
    };
    // Worked cases: "1-5" keeps 5 and 1 but not 5.01. "30-30" keeps the debit of -30 by its size.
    for (const auto& c : cases) {
        std::string name;
        for (const auto& [key, value] : c.filter) name += key + "=" + value + " ";
        SCOPED_TRACE(name);
        std::vector<std::string> times;
        // Each line begins "yyyy/MM/dd|HH:mm", so offset 5 gives the month and day and offset 11
        // gives the hour and minute.
        for (const auto& line : bills(c.filter)) times.push_back(line.substr(5, 5) + " " + line.substr(11, 5));
        EXPECT_EQ(times, c.times);
    }
    // A filter pages over what it keeps.
    EXPECT_EQ(bills({{"type", "4"}, {"pageNumber", "2"}, {"pageSize", "2"}}),
              (std::vector<std::string>{"2016/02/29|12:00|0.5|50.5"}));
}

TEST_F(FixedBillsTest, DaysAndTimesFollowTheServersZone) {
    // The same data and clock are reloaded under the Los Angeles zone, which is 16 hours behind
    // Shanghai on these days.
    useZone("America/Los_Angeles");
    // 2016-03-01 00:30 in Shanghai is 2016-02-29 08:30 in Los Angeles.
    EXPECT_EQ(bills({{"type", "4"}, {"date", "20160229-20160229"}}),
              (std::vector<std::string>{"2016/02/29|08:30|5|55.5"}));
    // The two newest entries move to 03/01 at 16:00 and 08:30, and their balances do not change.
    EXPECT_EQ(bills({{"pageSize", "2"}}),
              (std::vector<std::string>{"2016/03/01|16:00|1|31.51", "2016/03/01|08:30|5.01|30.51"}));
}

}  // namespace
