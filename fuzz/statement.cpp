// The bill centre's reading of a statement page ("Result" of its reply) from
// any JSON: it never fails on a shape, keeps no more entries than the page
// asked for, counts them over its groups, writes only texts of the forms the
// rows show, and keeps the change line's three figures consistent to the cent
// whenever both values are amounts (and writes none otherwise).
// Input: the JSON text of the "Result".

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "kit/PBAmount.h"
#include "platform/core/Foundation.h"
#include "wallet/PVABillCenterStatement.h"

namespace {

using platform::Json;
namespace Statement = PVABillCenterStatement;

// The screen's page size.
constexpr size_t kPageSize = 20;

// A "%.2f" figure in cents, read digit by digit: "-12.05" is -1205.
long long centsOf(std::string_view figure) {
    const bool negative = !figure.empty() && figure.front() == '-';
    if (negative) figure.remove_prefix(1);
    const size_t point = figure.find('.');
    FUZZ_CHECK(point != std::string_view::npos && point > 0 && figure.size() == point + 3);
    long long cents = 0;
    for (char c : figure) {
        if (c == '.') continue;
        FUZZ_CHECK(c >= '0' && c <= '9');
        cents = cents * 10 + (c - '0');
    }
    return negative ? -cents : cents;
}

bool endsWith(const std::string& text, std::string_view end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

void checkChange(const Json& amount, const Json& current) {
    Statement::Change change = Statement::changeOf(amount, current);
    const std::string& line = change.line;
    const auto read = PBAmountOf(amount);
    const auto readCurrent = PBAmountOf(current);
    if (!read || !readCurrent) {
        FUZZ_CHECK(line.empty() && change.direction == Statement::Direction::None);
        return;
    }
    const size_t arrow = line.rfind("->");
    FUZZ_CHECK(arrow != std::string::npos);

    // before, change and after, each "%.2f".
    const std::string left = line.substr(0, arrow);
    const size_t split = change.direction == Statement::Direction::Down ? left.rfind('-') : left.find('+');
    FUZZ_CHECK(split != std::string::npos && split > 0);
    const long long before = centsOf(std::string_view(left).substr(0, split));
    const long long moved =
        centsOf(std::string_view(left).substr(change.direction == Statement::Direction::Down ? split : split + 1));
    const long long after = centsOf(std::string_view(line).substr(arrow + 2));
    FUZZ_CHECK(before + moved == after);
    FUZZ_CHECK(after == PBAmountCents(*readCurrent));
    FUZZ_CHECK(moved == PBAmountCents(*read));
    FUZZ_CHECK((change.direction == Statement::Direction::Up) == (moved > 0));
    FUZZ_CHECK((change.direction == Statement::Direction::Down) == (moved < 0));
    FUZZ_CHECK(line.find("-0.00") == std::string::npos);
}

void checkPage(const Json& result) {
    auto page = Statement::pageOfResult(result, kPageSize);
    const Json* list = platform::member(result, "ResultList");
    const bool readable = result.is_null() || (result.is_object() && (!list || list->is_array()));
    if (!readable) {
        FUZZ_CHECK(!page);
        return;
    }
    if (!page) {
        // Only a group's "List" of another kind makes a readable page unreadable.
        bool oddList = false;
        for (const Json& group : *list) {
            const Json* entries = platform::member(group, "List");
            oddList = oddList || (group.is_object() && entries && !entries->is_array());
        }
        FUZZ_CHECK(oddList);
        return;
    }
    // The groups and entries the reply holds, and those of them up to the page size.
    size_t groups = 0, sent = 0, groupsWithin = 0;
    if (list)
        for (const Json& group : *list) {
            if (!group.is_object()) continue;
            ++groups;
            if (sent < kPageSize) ++groupsWithin;
            const Json* entries = platform::member(group, "List");
            sent += entries ? entries->size() : 0;
        }
    FUZZ_CHECK(page->groups.size() == groupsWithin && groupsWithin <= groups);
    FUZZ_CHECK(page->entries == std::min(sent, kPageSize));
    FUZZ_CHECK(page->dropped == sent - page->entries);
    size_t listed = 0;
    for (const auto& group : page->groups) {
        listed += group.listed;
        FUZZ_CHECK(group.entries.size() <= group.listed);
        FUZZ_CHECK(group.date.empty() || endsWith(group.date, "日"));
        FUZZ_CHECK(group.balance.empty() || !group.entries.empty());
        for (const auto& entry : group.entries) {
            FUZZ_CHECK(entry.time.empty() || entry.time.find("点") != std::string::npos);
            FUZZ_CHECK(entry.change.empty() || entry.change.find("->") != std::string::npos);
        }
    }
    FUZZ_CHECK(page->entries == listed);
    if (!list) return;
    for (const Json& group : *list) {
        const Json* entries = platform::member(group, "List");
        if (!entries) continue;
        for (const Json& entry : *entries) {
            if (!entry.is_object()) continue;
            const Json* amount = platform::member(entry, "Amount");
            const Json* current = platform::member(entry, "CurrentAmount");
            checkChange(amount ? *amount : Json(), current ? *current : Json());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto parsed = platform::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed) return 0;
    checkPage(*parsed);
    // The same values as the change of a single entry.
    if (parsed->is_array() && parsed->size() >= 2) checkChange((*parsed)[0], (*parsed)[1]);
    return 0;
}
