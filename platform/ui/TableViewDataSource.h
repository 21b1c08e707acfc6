#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/IndexPath.h"
#include "platform/ui/TableViewCell.h"

namespace platform {

class TableView;

// What a table shows. The table does not own its data source.
// Optional methods carry a default that is exactly the table's behaviour when
// the data source does not answer them.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;

    virtual int64_t numberOfRowsInSection(TableView& tableView, int64_t section) = 0;
    // A filled cell, taken from dequeueReusableCellWithIdentifier when one is free.
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) = 0;

    // Optional: one section.
    virtual int64_t numberOfSectionsInTableView(TableView& tableView) {
        (void)tableView;
        return 1;
    }
    // Optional: no title, so no header unless the delegate gives one.
    virtual std::optional<std::string> titleForHeaderInSection(TableView& tableView, int64_t section) {
        (void)tableView;
        (void)section;
        return std::nullopt;
    }
    // Optional: every row may be swiped to delete.
    virtual bool canEditRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
        (void)tableView;
        (void)indexPath;
        return true;
    }
    // Optional: the user confirmed an edit (the delete button of a swiped row).
    virtual void commitEditingStyle(TableView& tableView, TableViewCellEditingStyle style, const IndexPath& indexPath) {
        (void)tableView;
        (void)style;
        (void)indexPath;
    }
};

}  // namespace platform
