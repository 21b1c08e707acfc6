/*
 * Answers the bill list: the page and filter parameters are checked first, then the user's
 * statement is walked from its last entry back, filtered, skipped to the page and cut at the page
 * size. Entry times become local times through a ZoneTeller for the server's zone, and consecutive
 * entries on one local day share a group.
 */
#include "devserver/BillEndpoints.h"

#include <fmt/format.h>

#include "devserver/CoinAmount.h"
#include "devserver/LocalTime.h"
#include "devserver/RequestUser.h"
#include "devserver/StatementFilter.h"

namespace devserver {

namespace {

constexpr int64_t kDefaultPageSize = 20;
constexpr int64_t kLargestPageSize = 100;
constexpr int64_t kLargestPageNumber = 100000;

// A page parameter: its default when absent, else a whole number from 1 to `largest`.
std::optional<int64_t> pageParameter(const ApiRequest& request, const char* key, int64_t fallback, int64_t largest) {
    auto text = request.param(key);
    if (!text) return fallback;
    // At most six digits and no leading zero, so "0" and "007" are refused and the value cannot
    // overflow before the range check.
    if (text->empty() || text->size() > 6 || (*text)[0] == '0') return std::nullopt;
    int64_t value = 0;
    for (char c : *text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > largest) return std::nullopt;
    return value;
}

nlohmann::json entryJson(const StatementEntry& entry, const LocalTime& at) {
    return {{"Date", fmt::format("{:02}:{:02}", at.hour, at.minute)},
            {"Title", entry.title},
            {"Amount", amountJson(entry.amount)},
            {"CurrentAmount", amountJson(entry.balanceAfter)},
            {"Type", entry.code}};
}

ApiReply userBills(const ApiRequest& request, ServerState& state) {
    auto uid = requestUser(request, state);
    if (!uid) return noSuchUser();
    auto pageNumber = pageParameter(request, "pageNumber", 1, kLargestPageNumber);
    auto pageSize = pageParameter(request, "pageSize", kDefaultPageSize, kLargestPageSize);
    if (!pageNumber || !pageSize) return ApiReply::envelope(0, "分页参数不正确");
    auto filter = parseStatementFilter(request.param("type").value_or(""), request.param("price").value_or(""),
                                       request.param("date").value_or(""));
    if (!filter) return ApiReply::envelope(0, "筛选条件不正确");

    ZoneTeller teller(state.timeZone);
    auto entries = state.data.statement(*uid);
    // The number of matching entries to pass over: page 3 of size 20 skips the first 40 that the
    // filter keeps.
    int64_t skip = (*pageNumber - 1) * *pageSize;
    nlohmann::json groups = nlohmann::json::array();
    int lastDay = 0;
    int64_t taken = 0;
    for (auto entry = entries.rbegin(); entry != entries.rend() && taken < *pageSize; ++entry) {
        LocalTime at = teller.tell(entry->time);
        // The filter runs before the skip, so pages count only matching entries.
        if (!filter->matches(*entry, at.dayNumber())) continue;
        if (skip > 0) {
            --skip;
            continue;
        }
        // A new group starts whenever the day differs from the last taken entry's; the first entry
        // always opens one, so the starting value of lastDay never matters.
        if (groups.empty() || at.dayNumber() != lastDay) {
            groups.push_back({{"Date", fmt::format("{:04}/{:02}/{:02}", at.year, at.month, at.day)},
                              {"List", nlohmann::json::array()}});
            lastDay = at.dayNumber();
        }
        groups.back()["List"].push_back(entryJson(*entry, at));
        ++taken;
    }
    return ApiReply::envelope(1, "", {{"ResultList", groups}});
}

}  // namespace

void addBillEndpoints(ApiRouter& router) { router.add("v1/user/getUserBills", true, userBills); }

}  // namespace devserver
