/*
 * Turns the JSON of a bill-list reply into texts that are ready to show, once per page. Amounts
 * are read through PBAmountOf into whole cents and written out from the integer, so before, change
 * and after always add up. pageOfResult walks the day groups in "ResultList" and the entries in
 * each "List" in reply order. It keeps at most pageSize entries and counts the rest as dropped,
 * while still checking the shape of every group. The private helpers split "Date" strings and
 * stand in null for missing members.
 */
#include "wallet/PVABillCenterStatement.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "kit/PBAmount.h"

namespace PVABillCenterStatement {

namespace {

using platform::Json;

// A shared null, so memberOrNull can return a reference even when the member is missing.
const Json kNull;

const Json& memberOrNull(const Json& object, std::string_view key) {
    const Json* value = platform::member(object, key);
    return value ? *value : kNull;
}

// The parts of a text between the separators, empty ones included.
std::vector<std::string_view> parts(std::string_view text, char separator) {
    std::vector<std::string_view> out;
    size_t from = 0;
    for (;;) {
        size_t at = text.find(separator, from);
        out.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) return out;
        from = at + 1;
    }
}

// Cents as "%.2f" would show them, written from the whole number so that no
// figure passes through a double's rounding.
std::string centsText(int64_t cents) {
    // The magnitude is taken in unsigned arithmetic, so negating the lowest int64 cannot overflow.
    // For example, -430 becomes "-4.30" and 5 becomes "0.05".
    const uint64_t magnitude = cents < 0 ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
    char text[32];
    std::snprintf(text, sizeof text, "%s%llu.%02llu", cents < 0 ? "-" : "",
                  static_cast<unsigned long long>(magnitude / 100), static_cast<unsigned long long>(magnitude % 100));
    return text;
}

std::optional<int64_t> centsOf(const Json& value) {
    auto amount = PBAmountOf(value);
    if (!amount) return std::nullopt;
    return PBAmountCents(*amount);
}

// Uses the second and third '/' parts. The third part is everything after the second '/' up to any
// further '/'.
std::string dayText(const Json& group) {
    auto date = platform::memberText(group, "Date").value_or("");
    auto p = parts(date, '/');
    if (p.size() < 3) return {};
    return std::string(p[1]) + "月" + std::string(p[2]) + "日";
}

// Uses the first two ':' parts. The first part is everything before the first ':'.
std::string timeText(const Json& entry) {
    auto date = platform::memberText(entry, "Date").value_or("");
    auto p = parts(date, ':');
    if (p.size() < 2) return {};
    return std::string(p[0]) + "点" + std::string(p[1]);
}

// Null and absent read as an empty list; another value that is not a list is unreadable.
const Json* listOf(const Json& object, std::string_view key, bool& readable) {
    const Json* list = platform::member(object, key);
    if (list && !list->is_array()) readable = false;
    return list && list->is_array() ? list : nullptr;
}

}  // namespace

std::string amountText(const Json& value) {
    auto cents = centsOf(value);
    return cents ? centsText(*cents) : std::string();
}

// before is after minus change. For Amount 4.30 and CurrentAmount 331.30, before is
// 33130-430=32700, giving "327.00+4.30->331.30". For a fall, the change's own minus sign is the
// separator: "331.30-4.30->327.00".
Change changeOf(const Json& amount, const Json& currentAmount) {
    Change out;
    const auto change = centsOf(amount);
    const auto after = centsOf(currentAmount);
    if (!change || !after) return out;
    // Each within 2^53 cents, so the difference cannot overflow.
    const int64_t before = *after - *change;
    if (*change < 0) {
        out.direction = Direction::Down;
        out.line = centsText(before) + centsText(*change) + "->" + centsText(*after);
    } else {
        out.direction = *change > 0 ? Direction::Up : Direction::None;
        out.line = centsText(before) + "+" + centsText(*change) + "->" + centsText(*after);
    }
    return out;
}

platform::Color colorOf(Direction direction) {
    switch (direction) {
        case Direction::Up:
            return platform::Color::rgb(122, 196, 100);
        case Direction::Down:
            return platform::Color::rgb(253, 77, 53);
        case Direction::None:
            break;
    }
    return platform::Color::blackColor();
}

std::optional<Page> pageOfResult(const Json& result, size_t pageSize) {
    Page page;
    if (result.is_null()) return page;
    // A null result is an empty page, but any other value that is not an object makes the reply
    // unreadable.
    if (!result.is_object()) return std::nullopt;
    bool readable = true;
    const Json* groups = listOf(result, "ResultList", readable);
    if (!groups) return readable ? std::optional<Page>(page) : std::nullopt;
    // The reserve is capped at pageSize, so a huge reply is not allocated for in advance.
    page.groups.reserve(std::min(groups->size(), pageSize));
    for (const Json& element : *groups) {
        // Groups that are not objects are skipped without making the reply unreadable.
        if (!element.is_object()) continue;
        const Json* list = listOf(element, "List", readable);
        // Groups past the page are still looked at: their shape decides whether the reply is readable.
        if (!readable) return std::nullopt;
        const size_t size = list ? list->size() : 0;
        // room is what is left of the page. With pageSize 20 and groups of 15 and 10 entries, the
        // first keeps 15, the second keeps 5 and drops 5, and any later group only adds to
        // dropped.
        const size_t room = pageSize - page.entries;
        if (room == 0) {
            page.dropped += size;
            continue;
        }
        Group group;
        group.date = dayText(element);
        group.listed = std::min(size, room);
        page.dropped += size - group.listed;
        group.entries.reserve(group.listed);
        if (list) {
            auto item = list->begin();
            for (size_t i = 0; i < group.listed; ++i, ++item) {
                // Elements that are not objects still count toward listed and page.entries, but
                // they produce no Entry.
                if (!item->is_object()) continue;
                // The header balance comes from the first object entry kept in the group.
                if (group.entries.empty()) group.balance = amountText(memberOrNull(*item, "CurrentAmount"));
                Change change = changeOf(memberOrNull(*item, "Amount"), memberOrNull(*item, "CurrentAmount"));
                group.entries.push_back(Entry{timeText(*item), platform::memberText(*item, "Title").value_or(""),
                                              std::move(change.line), change.direction});
            }
        }
        page.entries += group.listed;
        page.groups.push_back(std::move(group));
    }
    return page;
}

}  // namespace PVABillCenterStatement
