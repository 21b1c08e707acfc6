#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

namespace platform {

class TableView;

// How a table looks and what a tap does. It is also the table's scroll view
// delegate (a virtual base, so a screen that is the delegate of another scroll
// view as well derives from ScrollViewDelegate once). Not owned by the table.
//
// Optional methods return std::nullopt (or nullptr) for "not answered"; the
// table then uses its own setting, as noted on each.
class TableViewDelegate : public virtual ScrollViewDelegate {
public:
    // Not answered: the table's rowHeight.
    virtual std::optional<double> heightForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
        (void)tableView;
        (void)indexPath;
        return std::nullopt;
    }
    // Not answered: the table's sectionHeaderHeight when the section has a title
    // (plain style) or always (grouped style), else 0.
    virtual std::optional<double> heightForHeaderInSection(TableView& tableView, int64_t section) {
        (void)tableView;
        (void)section;
        return std::nullopt;
    }
    // Not answered: the table's sectionFooterHeight in grouped style, else 0.
    virtual std::optional<double> heightForFooterInSection(TableView& tableView, int64_t section) {
        (void)tableView;
        (void)section;
        return std::nullopt;
    }
    // Asked each time the section's header comes into view. nullptr: a plain
    // title header when the data source gives a title, else none.
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView& tableView, int64_t section) {
        (void)tableView;
        (void)section;
        return nullptr;
    }
    virtual std::shared_ptr<View> viewForFooterInSection(TableView& tableView, int64_t section) {
        (void)tableView;
        (void)section;
        return nullptr;
    }
    // After a tap has selected the row.
    virtual void didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
        (void)tableView;
        (void)indexPath;
    }
    // Just before a cell is placed on screen.
    virtual void willDisplayCell(TableView& tableView, TableViewCell& cell, const IndexPath& indexPath) {
        (void)tableView;
        (void)cell;
        (void)indexPath;
    }
    // Not answered: delete.
    virtual TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
        (void)tableView;
        (void)indexPath;
        return TableViewCellEditingStyle::Delete;
    }
    // Not answered: "删除".
    virtual std::optional<std::string> titleForDeleteConfirmationButtonForRowAtIndexPath(TableView& tableView,
                                                                                         const IndexPath& indexPath) {
        (void)tableView;
        (void)indexPath;
        return std::nullopt;
    }
};

}  // namespace platform
