#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace platform {

class Button;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
enum class TableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };

// A vertical list of sections of rows. Only the rows on screen have cells: the
// table lays them out again whenever the content offset or its size changes,
// moving the cells that left the screen into a reuse pool per identifier.
// Row positions are prefix sums computed once per reload, so finding the rows on
// screen is a binary search whatever the row count.
//
// In the plain style a section's header stays pinned to the top of the visible
// area while its rows scroll beneath it; grouped headers scroll with the rows.
// Section header and footer views are asked for anew each time they come into view.
//
// The data source and the delegate are not owned (weak references).
class TableView : public ScrollView {
public:
    static constexpr double kDefaultRowHeight = 44;
    static constexpr double kDeleteButtonWidth = 82;

    // A grouped table stands on the phone's light grey unless given a colour.
    explicit TableView(Rect frame = {}, TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;
    static std::shared_ptr<TableView> initWithFrame(Rect frame, TableViewStyle style);
    static std::shared_ptr<TableView> create(Rect frame = {}, TableViewStyle style = TableViewStyle::Plain) {
        return initWithFrame(frame, style);
    }

    TableViewStyle style() const { return style_; }

    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    // Also the scroll view delegate.
    std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double h) { rowHeight_ = h; }
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double h) { sectionHeaderHeight_ = h; }
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double h) { sectionFooterHeight_ = h; }
    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle s) { separatorStyle_ = s; }
    Color separatorColor() const { return separatorColor_; }
    void setSeparatorColor(Color c) { separatorColor_ = c; }
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool on) { allowsSelection_ = on; }

    // Behind every row, fixed to the visible area.
    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    // Above the first section and below the last, stretched to the table's width.
    std::shared_ptr<View> tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<View> view);
    std::shared_ptr<View> tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<View> view);

    // Asks the data source and the delegate again for everything. Drops the
    // selection and any open delete button. Keeps the offset, pulled back when
    // the content became shorter.
    void reloadData();
    // Row changes: the table reloads (the data source must already reflect them).
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    // Sections the data source added after the last ones: only they are asked
    // for and measured, and what is on screen stays, so a long list grows at
    // the cost of what it adds. Sections added anywhere else reload the table.
    void insertSections(int64_t first, int64_t count, TableViewRowAnimation animation);

    // A free cell of that identifier (prepared for reuse), or nullptr.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);

    int64_t numberOfSections();
    int64_t numberOfRowsInSection(int64_t section);
    // The cell on screen for the row; nullptr when the row is not on screen.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath);
    // Cells on screen, in row order.
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    // The row under a point in content coordinates.
    std::optional<IndexPath> indexPathForRowAtPoint(Point p);
    // In content coordinates; the zero rectangle for a row that does not exist.
    Rect rectForRowAtIndexPath(const IndexPath& indexPath);
    Rect rectForSection(int64_t section);
    Rect rectForHeaderInSection(int64_t section);
    Rect rectForFooterInSection(int64_t section);
    // The header view shown for a section now, if any.
    std::shared_ptr<View> headerViewForSection(int64_t section);
    std::shared_ptr<View> footerViewForSection(int64_t section);

    void scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);

    // Programmatic selection: no delegate call. nullopt deselects.
    void selectRowAtIndexPath(std::optional<IndexPath> indexPath, bool animated, TableViewScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }

    // A finger's tap on the row's cell: selects it and tells the delegate.
    // False when the row is not on screen.
    bool tapRowAtIndexPath(const IndexPath& indexPath);
    // What a tap that reached a cell does; the cell's handleTap calls it.
    bool didTapCell(TableViewCell& cell);

    // A finger swiping the row to the left: shows its delete button (titled by
    // the delegate, else "删除", as the phone gives it in the app's language)
    // when the row is on screen, may be edited and has the delete style. The
    // row's content slides left by the button's width (the cell's bounds
    // origin moves) and the button shows at its right, beside it.
    // Tapping the button commits the delete to the data source; the button
    // stays until a reload or a tap elsewhere in the table.
    bool swipeToDelete(const IndexPath& indexPath);
    std::shared_ptr<Button> deleteConfirmationButton() const { return deleteButton_; }
    std::optional<IndexPath> deleteConfirmationIndexPath() const { return deleteRow_; }
    void hideDeleteConfirmation();

    void setFrame(Rect frame) override;
    void layoutSubviews() override;
    std::shared_ptr<View> hitTest(Point p) override;
    std::string className() const override { return "TableView"; }

protected:
    void contentOffsetDidChange() override;

private:
    struct Section {
        double top = 0;  // in content coordinates
        double headerHeight = 0;
        double footerHeight = 0;
        std::vector<double> rowTops;  // rows + 1 entries, from the end of the header
        int64_t rows() const { return static_cast<int64_t>(rowTops.size()) - 1; }
        double rowsHeight() const { return rowTops.back(); }
        double bottom() const { return top + headerHeight + rowsHeight() + footerHeight; }
    };

    void ensureLoaded();
    // Measures the sections from `from` on, keeping those before it.
    void loadGeometry(int64_t from = 0);
    void placeTableViews();
    void layoutVisible();
    void layoutPass();
    void layoutSupplementary(std::map<int64_t, std::shared_ptr<View>>& shown, bool header, double top, double bottom);
    Rect supplementaryRect(int64_t section, bool header) const;
    bool validRow(const IndexPath& p) const;
    Rect rowRect(const IndexPath& p) const;
    void recycle(const std::shared_ptr<TableViewCell>& cell);
    void applySelection(const std::optional<IndexPath>& selected, bool animated);
    void commitDelete();
    size_t cellInsertionIndex() const;

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;
    double rowHeight_ = kDefaultRowHeight;
    double sectionHeaderHeight_;
    double sectionFooterHeight_;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    Color separatorColor_ = Color::rgb(200, 199, 204);
    bool allowsSelection_ = true;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> tableHeaderView_;
    std::shared_ptr<View> tableFooterView_;

    bool loaded_ = false;
    bool layingOut_ = false;
    bool layoutAgain_ = false;
    uint64_t generation_ = 0;
    std::vector<Section> sections_;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visibleCells_;
    std::map<int64_t, std::shared_ptr<View>> visibleHeaders_;
    std::map<int64_t, std::shared_ptr<View>> visibleFooters_;
    std::unordered_map<std::string, std::vector<std::shared_ptr<TableViewCell>>> reusePool_;
    std::optional<IndexPath> selected_;
    std::optional<IndexPath> deleteRow_;
    std::shared_ptr<Button> deleteButton_;
};

}  // namespace platform
