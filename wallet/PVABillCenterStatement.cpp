#include "wallet/PVABillCenterStatement.h"

#include <cmath>
#include <cstdio>
#include <string_view>

namespace PVABillCenterStatement {

namespace {

using platform::Json;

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

// A number or numeric text in hundredths, rounded to the nearest, halves away
// from zero. Whole numbers of cents stay exact in a double up to 2^53, far
// past any balance; beyond that the figure is only as close as a double can be.
double cents(const Json& value) { return std::round(platform::doubleValue(value) * 100) + 0.0; }

std::string centsText(double hundredths) {
    char text[512];
    std::snprintf(text, sizeof text, "%.2f", hundredths / 100 + 0.0);
    return text;
}

std::string dayText(const Json& group) {
    auto date = platform::memberText(group, "Date").value_or("");
    auto p = parts(date, '/');
    if (p.size() < 3) return {};
    return std::string(p[1]) + "月" + std::string(p[2]) + "日";
}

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

std::string amountText(const Json& value) { return centsText(cents(value)); }

Change changeOf(const Json& amount, const Json& currentAmount) {
    const double change = cents(amount);
    const double after = cents(currentAmount);
    const double before = after - change + 0.0;
    Change out;
    if (change < 0) {
        out.direction = Direction::Down;
        out.line = centsText(before) + centsText(change) + "->" + centsText(after);
    } else {
        out.direction = change > 0 ? Direction::Up : Direction::None;
        out.line = centsText(before) + "+" + centsText(change) + "->" + centsText(after);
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

std::optional<Page> pageOfResult(const Json& result) {
    Page page;
    if (result.is_null()) return page;
    if (!result.is_object()) return std::nullopt;
    bool readable = true;
    const Json* groups = listOf(result, "ResultList", readable);
    if (!groups) return readable ? std::optional<Page>(page) : std::nullopt;
    page.groups.reserve(groups->size());
    for (const Json& element : *groups) {
        if (!element.is_object()) continue;
        const Json* list = listOf(element, "List", readable);
        if (!readable) return std::nullopt;
        Group group;
        group.date = dayText(element);
        if (list) {
            group.listed = list->size();
            group.entries.reserve(list->size());
            for (const Json& item : *list) {
                if (!item.is_object()) continue;
                Change change = changeOf(memberOrNull(item, "Amount"), memberOrNull(item, "CurrentAmount"));
                group.entries.push_back(Entry{timeText(item), platform::memberText(item, "Title").value_or(""),
                                              std::move(change.line), change.direction});
            }
            for (const Json& item : *list) {
                if (!item.is_object()) continue;
                group.balance = amountText(memberOrNull(item, "CurrentAmount"));
                break;
            }
        }
        page.entries += group.listed;
        page.groups.push_back(std::move(group));
    }
    return page;
}

}  // namespace PVABillCenterStatement
