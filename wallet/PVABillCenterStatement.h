#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Foundation.h"
#include "platform/graphics/Color.h"

// The bill centre's reading of a statement page: the day groups of a reply's
// "Result" with every text a row or header shows, made once when the page
// arrives. Amounts are read by PBAmountOf to whole cents, so the balance before
// a change is exact and shows as the server meant it.
namespace PVABillCenterStatement {

// Which way an entry moved the balance; it picks the change line's colour.
enum class Direction { Up, Down, None };

struct Entry {
    std::string time;    // "22点32"; empty when the entry's "Date" has fewer than two ":" parts
    std::string title;   // the entry's "Title"
    std::string change;  // "327.00+4.30->331.30"; empty unless both figures are amounts
    Direction direction = Direction::None;
};

struct Group {
    std::string date;     // "02月22日"; empty when the group's "Date" has fewer than three "/" parts
    std::string balance;  // the first entry's "CurrentAmount" as "%.2f"; empty without entries or amount
    std::vector<Entry> entries;
    // The elements of the group's "List" that the page kept, as the server counts them.
    size_t listed = 0;
};

struct Page {
    std::vector<Group> groups;
    // Entries over all groups, as the server counts a page: at most the page size.
    size_t entries = 0;
    // Entries past the page size, left out.
    size_t dropped = 0;
};

// The page of a reply's "Result" (null when the reply has none). A missing or
// null "Result" or "ResultList" is a page without groups, and so is a missing
// or null group "List" a group without entries; elements that are not objects
// are skipped. None (an unreadable reply) when "Result" is not an object,
// "ResultList" not an array or a group's "List" not an array.
// A page keeps no more than the `pageSize` entries it asked for: the first in
// the reply's order, over the groups; a group cut short keeps its first
// entries, and the groups after the last entry kept are left out. Whatever
// the server sends, a page costs what a page of that size costs.
std::optional<Page> pageOfResult(const platform::Json& result, size_t pageSize);

// The change line of an entry from its "Amount" (the signed change) and its
// "CurrentAmount" (the balance after it), each an amount (PBAmountOf):
// "before+change->after" for a rise and for no change, "before-change->after"
// for a fall, all "%.2f". Empty, without direction, when either is no amount.
struct Change {
    std::string line;
    Direction direction = Direction::None;
};
Change changeOf(const platform::Json& amount, const platform::Json& currentAmount);

// "%.2f" of an amount, read to whole cents; empty when the value is no amount.
std::string amountText(const platform::Json& value);

// The colour of a change line.
platform::Color colorOf(Direction direction);

}  // namespace PVABillCenterStatement
