/*
 * Checks a table view's layout, cell reuse, selection, headers, swipe-to-delete, scrolling and
 * handling of bad data-source answers against values worked out separately. Rows is both data
 * source and delegate: it holds per-section row heights plus switches for headers, editing and
 * deletion. It records height queries, cell creations, selections and commits, so tests can check
 * what the table asked. expectedVisible recomputes the visible rows from the heights alone. tapAt
 * delivers a tap to the deepest hit view and then up its superview chain. makeTable places each
 * table 64 points down a 320×568 screen, 480 points tall, and reloads it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/testing/TestContext.h"

using namespace platform;

namespace {

// A list of sections of row heights that writes down what the table asks of it.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    // The outer index is the section and the inner one the row. Section and row counts come from
    // these sizes, and a zero height gives a row that takes no space.
    std::vector<std::vector<double>> heights;
    std::optional<double> headerHeight;  // not answered when empty
    std::vector<std::string> titles;     // per section, when given
    // When set, each header view is tagged 100 plus its section index, so tests can tell which
    // section a header belongs to.
    bool headerViews = false;
    bool editable = true;
    TableViewCellEditingStyle editingStyle = TableViewCellEditingStyle::Delete;
    std::optional<std::string> deleteTitle;
    // When set, a committed delete also removes the row from heights and tells the table, keeping
    // data and table in step.
    bool deleteOnCommit = false;

    int created = 0;
    int heightQueries = 0;
    int headerRequests = 0;
    // Set when the table asks for a cell or a height outside heights, which shows it used stale
    // counts.
    bool askedMissingRow = false;
    std::vector<IndexPath> selected;
    std::vector<IndexPath> committed;

    static std::shared_ptr<Rows> uniform(int64_t sections, int64_t rows, double height) {
        auto r = std::make_shared<Rows>();
        r->heights.assign(static_cast<size_t>(sections), std::vector<double>(static_cast<size_t>(rows), height));
        return r;
    }

    bool exists(const IndexPath& p) const {
        return p.section >= 0 && p.section < static_cast<int64_t>(heights.size()) && p.row >= 0 &&
               p.row < static_cast<int64_t>(heights[static_cast<size_t>(p.section)].size());
    }

    int64_t numberOfSectionsInTableView(TableView&) override { return static_cast<int64_t>(heights.size()); }
    int64_t numberOfRowsInSection(TableView&, int64_t s) override {
        return static_cast<int64_t>(heights.at(static_cast<size_t>(s)).size());
    }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& p) override {
        // A cell is still returned for a missing row, so the flag reports the mistake instead of a
        // failure here.
        if (!exists(p)) askedMissingRow = true;
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            cell = TableViewCell::initWithStyle(TableViewCellStyle::Default, "row");
            ++created;
        }
        cell->textLabel()->setText(std::to_string(p.section) + "-" + std::to_string(p.row));
        return cell;
    }
    std::optional<std::string> titleForHeaderInSection(TableView&, int64_t s) override {
        // Sections past the end of titles have no title.
        if (s < static_cast<int64_t>(titles.size())) return titles[static_cast<size_t>(s)];
        return std::nullopt;
    }
    bool canEditRowAtIndexPath(TableView&, const IndexPath&) override { return editable; }
    void commitEditingStyle(TableView& table, TableViewCellEditingStyle style, const IndexPath& p) override {
        // Only delete commits on rows that exist are recorded.
        if (style != TableViewCellEditingStyle::Delete || !exists(p)) return;
        committed.push_back(p);
        if (!deleteOnCommit) return;
        auto& rows = heights[static_cast<size_t>(p.section)];
        // The row leaves the data before deleteRowsAtIndexPaths, so the table's recount sees the
        // smaller section.
        rows.erase(rows.begin() + p.row);
        table.deleteRowsAtIndexPaths({p}, TableViewRowAnimation::Automatic);
    }

    std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath& p) override {
        ++heightQueries;
        if (!exists(p)) {
            askedMissingRow = true;
            // Zero keeps a bad request from affecting the layout while the flag records it.
            return 0;
        }
        return heights[static_cast<size_t>(p.section)][static_cast<size_t>(p.row)];
    }
    std::optional<double> heightForHeaderInSection(TableView&, int64_t) override { return headerHeight; }
    std::shared_ptr<View> viewForHeaderInSection(TableView&, int64_t s) override {
        // Returning no view leaves the header to the title, if there is one.
        if (!headerViews) return nullptr;
        ++headerRequests;
        auto v = View::create();
        v->setTag(100 + s);
        return v;
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& p) override { selected.push_back(p); }
    TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView&, const IndexPath&) override {
        return editingStyle;
    }
    std::optional<std::string> titleForDeleteConfirmationButtonForRowAtIndexPath(TableView&,
                                                                                 const IndexPath&) override {
        return deleteTitle;
    }
};

// The rows a person sees, worked out from the heights alone.
std::vector<IndexPath> expectedVisible(const Rows& rows, TableViewStyle style, double offset, double viewHeight) {
    // With no header height given, grouped tables use 28-point headers and plain tables none.
    // Grouped sections also end with a 10-point footer.
    double header = rows.headerHeight.value_or(style == TableViewStyle::Grouped ? 28 : 0);
    double footer = style == TableViewStyle::Grouped ? 10 : 0;
    std::vector<IndexPath> out;
    double y = 0;
    for (size_t s = 0; s < rows.heights.size(); ++s) {
        y += header;
        for (size_t r = 0; r < rows.heights[s].size(); ++r) {
            double h = rows.heights[s][r];
            // A row counts as visible when it has height and overlaps the half-open window from
            // offset to offset + viewHeight. For example, with 44-point rows at offset 0 and
            // height 480, rows 0 to 10 qualify, and row 10 spans 440 to 484.
            if (h > 0 && y + h > offset && y < offset + viewHeight)
                out.push_back({static_cast<int64_t>(s), static_cast<int64_t>(r)});
            y += h;
        }
        y += footer;
    }
    return out;
}

// A tap as a finger gives it: to the deepest view under the point, then up the
// chain from there until a view handles it. The point is in root's coordinates.
void tapAt(const std::shared_ptr<View>& root, Point p) {
    // Each view on the way up gets the point converted into its own coordinates. The first view
    // that handles the tap ends the walk.
    for (auto v = root->hitTest(p); v; v = v->superview())
        if (v->handleTap(root->convertToView(p, v.get()))) return;
}

class TableViewTest : public ::testing::Test {
protected:
    platform::testing::TestContext context;
    std::shared_ptr<View> screen = View::create({0, 0, 320, 568});

    std::shared_ptr<TableView> makeTable(const std::shared_ptr<Rows>& rows,
                                         TableViewStyle style = TableViewStyle::Plain) {
        // At offset zero, a screen y equals the table y plus 64.
        auto table = TableView::initWithFrame({0, 64, 320, 480}, style);
        table->setDataSource(rows);
        table->setDelegate(rows);
        screen->addSubview(table);
        table->reloadData();
        return table;
    }
};

TEST_F(TableViewTest, OnlyTheRowsOnScreenHaveCellsAndCellsAreReusedWhileScrolling) {
    struct Case {
        const char* name;
        std::shared_ptr<Rows> rows;
        TableViewStyle style;
    };
    auto variable = std::make_shared<Rows>();
    variable->heights.resize(1);
    // Heights cycle through 120, 30, 0 and 65, so a quarter of the rows are empty and must never
    // get a cell.
    for (int r = 0; r < 600; ++r) variable->heights[0].push_back(std::vector<double>{120, 30, 0, 65}[r % 4]);
    auto sectioned = Rows::uniform(8, 40, 60);
    sectioned->headerHeight = 28;
    auto grouped = Rows::uniform(8, 40, 60);
    const std::vector<Case> cases = {
        {"uniform rows", Rows::uniform(1, 1000, 44), TableViewStyle::Plain},
        {"variable heights with empty rows", variable, TableViewStyle::Plain},
        {"sections with headers", sectioned, TableViewStyle::Plain},
        {"grouped sections", grouped, TableViewStyle::Grouped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto table = makeTable(c.rows, c.style);
        int64_t totalRows = 0;
        for (auto& s : c.rows->heights) totalRows += static_cast<int64_t>(s.size());
        // The reload in makeTable measures every row once. The same count after scrolling shows
        // that scrolling asks for no heights.
        EXPECT_EQ(c.rows->heightQueries, totalRows);  // heights are read once per reload

        size_t mostOnScreen = 0;
        // This is the largest offset. The loop steps 137 points at a time and clamps the last step
        // to it, so the bottom is always checked.
        double end = table->contentSize().height - table->height();
        ASSERT_GT(end, 0);
        for (double y = 0;; y = std::min(end, y + 137)) {
            table->setContentOffset({0, y});
            auto visible = table->indexPathsForVisibleRows();
            ASSERT_EQ(visible, expectedVisible(*c.rows, c.style, y, table->height())) << "at offset " << y;
            for (auto& p : visible) {
                auto cell = table->cellForRowAtIndexPath(p);
                ASSERT_TRUE(cell);
                EXPECT_EQ(cell->frame(), table->rectForRowAtIndexPath(p));
                EXPECT_EQ(cell->superview(), table);
            }
            // No stray cells left in the view tree.
            auto cellsInTree = std::count_if(table->subviews().begin(), table->subviews().end(),
                                             [](auto& v) { return v->className() == "TableViewCell"; });
            // Counting TableViewCell subviews catches cells that scrolled off but were never
            // removed.
            EXPECT_EQ(static_cast<size_t>(cellsInTree), visible.size());
            mostOnScreen = std::max(mostOnScreen, visible.size());
            if (y == end) break;
        }
        // With reuse, creations stay within the largest visible set plus two, however many rows
        // scroll past.
        EXPECT_LE(c.rows->created, static_cast<int>(mostOnScreen) + 2);
        EXPECT_EQ(c.rows->heightQueries, totalRows);
        EXPECT_FALSE(c.rows->askedMissingRow);
    }
}

TEST_F(TableViewTest, ATapSelectsTheRowUnderTheFingerAndTellsTheDelegate) {
    // Three sections of twenty 50-point rows under 30-point headers; the table
    // starts 64 points down the screen.
    struct Case {
        const char* name;
        TableViewStyle style;
        double offset;
        Point onScreen;
        std::optional<IndexPath> expected;
        bool allowsSelection = true;
    };
    // In plain style, section 0 is a header from 0 to 30 and rows from 30 to 1030, and section 1's
    // header runs 1030 to 1060. Screen y 99 is table y 35, inside row 0. Screen y 543 is 479, and
    // (479 − 30) / 50 gives row 8. At offset 1500, y 104 maps to content 1540, and (1540 − 1060) /
    // 50 gives row 9 of section 1. There, y 74 maps to 1510, under the header pinned at 1500 to
    // 1530. Screen y 560 is past the table's bottom at 544.
    const std::vector<Case> cases = {
        {"first row", TableViewStyle::Plain, 0, {100, 99}, IndexPath{0, 0}},
        {"last row on screen", TableViewStyle::Plain, 0, {100, 543}, IndexPath{0, 8}},
        {"a header is not a row", TableViewStyle::Plain, 0, {100, 74}, std::nullopt},
        {"scrolled into the second section", TableViewStyle::Plain, 1500, {100, 104}, IndexPath{1, 9}},
        {"a pinned header covers the row beneath", TableViewStyle::Plain, 1500, {100, 74}, std::nullopt},
        {"below the table", TableViewStyle::Plain, 0, {100, 560}, std::nullopt},
        {"selection switched off", TableViewStyle::Plain, 0, {100, 99}, std::nullopt, false},
        {"grouped first row", TableViewStyle::Grouped, 0, {100, 99}, IndexPath{0, 0}},
        {"grouped headers scroll away", TableViewStyle::Grouped, 1500, {100, 74}, IndexPath{1, 8}},
        {"grouped footer gap", TableViewStyle::Grouped, 1035, {100, 66}, std::nullopt},
    };
    // Grouped style adds 10-point footers, so section 1's header runs 1040 to 1070. At offset
    // 1500, y 74 gives 1510, which is row 8. At offset 1035, y 66 gives 1037, inside the footer
    // from 1030 to 1040.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto rows = Rows::uniform(3, 20, 50);
        rows->headerHeight = 30;
        rows->headerViews = true;
        auto table = makeTable(rows, c.style);
        table->setAllowsSelection(c.allowsSelection);
        table->setContentOffset({0, c.offset});
        tapAt(screen, c.onScreen);
        EXPECT_EQ(table->indexPathForSelectedRow(), c.expected);
        if (c.expected) {
            EXPECT_EQ(rows->selected, std::vector<IndexPath>{*c.expected});
            EXPECT_TRUE(table->cellForRowAtIndexPath(*c.expected)->isSelected());
        } else {
            EXPECT_TRUE(rows->selected.empty());
        }
        // All cases share the screen, so removing the table keeps the next case's taps off this
        // one.
        table->removeFromSuperview();
    }
}

TEST_F(TableViewTest, SelectionFollowsTheRowThroughCellReuseAndDeselects) {
    auto rows = Rows::uniform(1, 200, 44);
    auto table = makeTable(rows);
    // Row 1 is on screen at offset 0, so the tap selects it.
    ASSERT_TRUE(table->tapRowAtIndexPath({0, 1}));
    table->setContentOffset({0, 3000});
    for (auto& cell : table->visibleCells()) EXPECT_FALSE(cell->isSelected());  // reused cells come back clean
    table->setContentOffset({0, 0});
    // Back at the top, the selection is applied again to whichever cell now shows row 1.
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 1})->isSelected());
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 0})->isSelected());

    table->deselectRowAtIndexPath({0, 1}, true);
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->isSelected());
    // Row 150 starts at 6600, far below the 480-point window, so it has no cell to tap.
    EXPECT_FALSE(table->tapRowAtIndexPath({0, 150}));  // not on screen
}

TEST_F(TableViewTest, ACellSubclassIsPreparedForReuseAndHearsItsSelection) {
    struct CountingCell : TableViewCell {
        using TableViewCell::TableViewCell;
        int prepared = 0;
        std::vector<bool> selections;
        void prepareForReuse() override { ++prepared; }
        void setSelected(bool selected, bool animated) override {
            selections.push_back(selected);
            TableViewCell::setSelected(selected, animated);
        }
    };
    struct Source : Rows {
        std::vector<std::shared_ptr<CountingCell>> made;
        std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath&) override {
            // Cells come back through the table's queue, which is where prepareForReuse runs on
            // the subclass.
            if (auto cell = table.dequeueReusableCellWithIdentifier("counting")) return cell;
            made.push_back(std::make_shared<CountingCell>(TableViewCellStyle::Subtitle, "counting"));
            return made.back();
        }
    };
    auto rows = std::make_shared<Source>();
    rows->heights = {std::vector<double>(100, 44)};
    auto table = makeTable(rows);
    // Scrolling 1000 points moves every first-screen row off screen, which forces reuse.
    table->setContentOffset({0, 1000});
    int prepared = 0;
    for (auto& cell : rows->made) prepared += cell->prepared;
    EXPECT_GT(prepared, 0);
    // A 480-point window overlaps at most 12 rows of 44 points, so 13 allows one spare.
    EXPECT_LE(rows->made.size(), 13u);

    // Row 25 spans 1100 to 1144, inside the window at offset 1000.
    auto cell = std::static_pointer_cast<CountingCell>(table->cellForRowAtIndexPath({0, 25}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->contentView()->superview(), cell);  // adopted although made outside a factory
    // Clears the selection calls the cell received earlier, so only the tap's calls are checked.
    cell->selections.clear();
    tapAt(screen, cell->convertToView({10, 10}, screen.get()));
    EXPECT_EQ(cell->selections, std::vector<bool>{true});
    EXPECT_EQ(rows->selected, (std::vector<IndexPath>{{0, 25}}));
}

TEST_F(TableViewTest, PlainHeadersStayPinnedWhileGroupedHeadersScrollAway) {
    for (auto style : {TableViewStyle::Plain, TableViewStyle::Grouped}) {
        auto rows = Rows::uniform(3, 20, 50);
        rows->headerHeight = 30;
        rows->headerViews = true;
        auto table = makeTable(rows, style);
        // At 1500, plain section 1 (content 1030 to 2060) fills the top, so its header is pinned
        // at the offset.
        table->setContentOffset({0, 1500});
        auto header = table->headerViewForSection(1);
        if (style == TableViewStyle::Plain) {
            ASSERT_TRUE(header);
            EXPECT_EQ(header->frame().y(), 1500);
            EXPECT_EQ(header->tag(), 101);
            // The next section's header pushes it up as it arrives.
            table->setContentOffset({0, 2050});
            // Section 1 ends at 2060, where section 2's header begins. At offset 2050 the pinned
            // header therefore sits at 2060 − 30 rather than at 2050.
            EXPECT_EQ(table->headerViewForSection(1)->frame().y(), 2060 - 30);
        } else {
            // In grouped style, section 1's header runs 1040 to 1070, above offset 1500.
            EXPECT_FALSE(header);  // grouped: it lies above the visible area
            int asked = rows->headerRequests;
            table->setContentOffset({0, 1000});
            ASSERT_TRUE(table->headerViewForSection(1));
            EXPECT_EQ(table->headerViewForSection(1)->frame().y(), 1040);
            // A single new request shows the header view is asked for again when it comes back on
            // screen.
            EXPECT_EQ(rows->headerRequests, asked + 1);  // asked anew as it comes into view
        }
    }
}

TEST_F(TableViewTest, ATitleWithoutAHeaderViewShowsAsAPlainHeader) {
    auto rows = Rows::uniform(2, 3, 44);
    rows->titles = {"Recent", ""};
    auto table = makeTable(rows);
    auto header = table->headerViewForSection(0);
    ASSERT_TRUE(header);
    // A title with no header height gets a 22-point header.
    EXPECT_EQ(header->frame().height(), 22);
    ASSERT_EQ(header->subviews().size(), 1u);
    EXPECT_EQ(header->subviews()[0]->displayedText(), "Recent");
    EXPECT_FALSE(table->headerViewForSection(1));  // an empty title has no header
    // Section 1's empty title takes no height, so its first row follows section 0's 22-point
    // header and three 44-point rows.
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}).y(), 22 + 3 * 44);
}

TEST_F(TableViewTest, ReloadAfterTheDataShrankAsksOnlyForRowsThatExist) {
    struct Case {
        const char* name;
        std::vector<std::vector<double>> after;
        double restingOffset;
        size_t visibleRows;
    };
    // Thirty rows make 1320 points, so the offset settles at 840. Rows 19 through 29, eleven of
    // them, then overlap the window; the smaller cases settle at zero.
    const std::vector<Case> cases = {
        {"a few rows left", {std::vector<double>(5, 44)}, 0, 5},
        {"still longer than the screen", {std::vector<double>(30, 44)}, 30 * 44 - 480, 11},
        {"no rows", {{}}, 0, 0},
        {"no sections", {}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto rows = Rows::uniform(1, 100, 44);
        auto table = makeTable(rows);
        // Offset 3920 is the bottom of 100 rows. Row 95, at 4180, is on screen and selected before
        // the data shrinks.
        table->setContentOffset({0, 100 * 44 - 480});
        ASSERT_TRUE(table->tapRowAtIndexPath({0, 95}));
        rows->heights = c.after;
        table->reloadData();
        EXPECT_FALSE(rows->askedMissingRow);
        EXPECT_EQ(table->contentOffset().y, c.restingOffset);
        EXPECT_EQ(table->visibleCells().size(), c.visibleRows);
        // The reload drops the selection of row 95.
        EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
        table->removeFromSuperview();
    }
}

TEST_F(TableViewTest, SwipeToDeleteShowsTheButtonAndItsTapCommitsTheDelete) {
    struct Case {
        const char* name;
        bool editable;
        TableViewCellEditingStyle style;
        std::optional<std::string> title;
        IndexPath row;
        std::optional<std::string> button;  // the title shown, when a button shows
    };
    // In the off-screen case, row 40 starts at 1760, below the 480-point window, so no button
    // appears.
    const std::vector<Case> cases = {
        {"default title", true, TableViewCellEditingStyle::Delete, std::nullopt, {0, 2}, "删除"},
        {"the delegate's title", true, TableViewCellEditingStyle::Delete, "移除", {0, 0}, "移除"},
        {"a row that may not be edited", false, TableViewCellEditingStyle::Delete, std::nullopt, {0, 2}, std::nullopt},
        {"a row without the delete style", true, TableViewCellEditingStyle::None, std::nullopt, {0, 2}, std::nullopt},
        {"a row off screen", true, TableViewCellEditingStyle::Delete, std::nullopt, {0, 40}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto rows = Rows::uniform(1, 50, 44);
        rows->editable = c.editable;
        rows->editingStyle = c.style;
        rows->deleteTitle = c.title;
        auto table = makeTable(rows);
        // swipeToDelete reports whether a button appeared. That needs an on-screen, editable row
        // whose editing style is Delete.
        EXPECT_EQ(table->swipeToDelete(c.row), c.button.has_value());
        auto button = table->deleteConfirmationButton();
        ASSERT_EQ(button != nullptr, c.button.has_value());
        if (!button) {
            table->removeFromSuperview();
            continue;
        }
        EXPECT_EQ(button->displayedText(), c.button);
        // The button lives inside its row's cell, so a tap at its centre reaches it through hit
        // testing.
        EXPECT_TRUE(button->isDescendantOf(table->cellForRowAtIndexPath(c.row).get()));
        Point centre = button->convertToView({button->width() / 2, button->height() / 2}, screen.get());
        tapAt(screen, centre);
        EXPECT_EQ(rows->committed, std::vector<IndexPath>{c.row});
        EXPECT_TRUE(rows->selected.empty());  // the button's tap selects nothing
        table->reloadData();
        // A reload closes any open delete button.
        EXPECT_FALSE(table->deleteConfirmationButton());
        table->removeFromSuperview();
    }
}

TEST_F(TableViewTest, ATapElsewhereClosesTheDeleteButtonWithoutSelecting) {
    auto rows = Rows::uniform(1, 20, 44);
    auto table = makeTable(rows);
    ASSERT_TRUE(table->swipeToDelete({0, 3}));
    // The tap reports true although nothing is selected, because it is spent closing the open
    // button.
    EXPECT_TRUE(table->tapRowAtIndexPath({0, 5}));
    EXPECT_FALSE(table->deleteConfirmationButton());
    EXPECT_TRUE(rows->selected.empty());
    EXPECT_TRUE(rows->committed.empty());
}

TEST_F(TableViewTest, ACommittedDeleteThatRemovesTheRowReloadsWithoutIt) {
    auto rows = Rows::uniform(1, 12, 44);
    rows->deleteOnCommit = true;
    auto table = makeTable(rows);
    ASSERT_TRUE(table->swipeToDelete({0, 10}));
    // Taps one point inside the button's corner, converted to screen coordinates.
    tapAt(screen, table->deleteConfirmationButton()->convertToView({1, 1}, screen.get()));
    EXPECT_EQ(table->numberOfRowsInSection(0), 11);
    EXPECT_FALSE(table->deleteConfirmationButton());
    EXPECT_EQ(rows->committed, (std::vector<IndexPath>{{0, 10}}));
    // Eleven 44-point rows span 484 points, so the window shows rows 0 through 10, and the last of
    // them was row 11.
    EXPECT_EQ(table->indexPathsForVisibleRows().back(), (IndexPath{0, 10}));  // the last row moved up
    EXPECT_FALSE(rows->askedMissingRow);
}

TEST_F(TableViewTest, ScrollToRowPlacesItAsAsked) {
    struct Case {
        IndexPath row;
        TableViewScrollPosition position;
        double start;
        double expected;
    };
    // 100 rows of 44 points in a 480-point table: row 50 spans 2200...2244.
    const std::vector<Case> cases = {
        {{0, 50}, TableViewScrollPosition::Top, 0, 2200},
        {{0, 50}, TableViewScrollPosition::Middle, 0, 2222 - 240},
        {{0, 50}, TableViewScrollPosition::Bottom, 0, 2244 - 480},
        {{0, 50}, TableViewScrollPosition::None, 0, 2244 - 480},
        {{0, 50}, TableViewScrollPosition::None, 3000, 2200},
        {{0, 2}, TableViewScrollPosition::None, 0, 0},
        {{0, 99}, TableViewScrollPosition::Top, 0, 4400 - 480},
        {{0, 100}, TableViewScrollPosition::Top, 10, 10},
    };
    auto rows = Rows::uniform(1, 100, 44);
    auto table = makeTable(rows);
    // Middle puts the row's centre, 2222, at the window's centre, 240. With None, starting at 0
    // the row is below, so it aligns to the bottom; starting at 3000 it is above, so it aligns to
    // the top. With None, row 2 is already visible and the offset stays 0. Row 99 at Top clamps to
    // the largest offset, 3920. Row 100 does not exist, so the offset stays at 10.
    for (const auto& c : cases) {
        table->setContentOffset({0, c.start});
        table->scrollToRowAtIndexPath(c.row, c.position, false);
        EXPECT_EQ(table->contentOffset().y, c.expected) << "row " << c.row.row;
        EXPECT_EQ(table->indexPathsForVisibleRows(), expectedVisible(*rows, TableViewStyle::Plain, c.expected, 480));
    }
}

TEST_F(TableViewTest, DragCallbacksReachTheTableDelegate) {
    struct Recorder : Rows {
        std::vector<std::string> events;
        void scrollViewWillBeginDragging(ScrollView&) override { events.push_back("willBeginDragging"); }
        void scrollViewDidEndDragging(ScrollView&, bool d) override { events.push_back(d ? "end(1)" : "end(0)"); }
        void scrollViewDidEndDecelerating(ScrollView&) override { events.push_back("didEndDecelerating"); }
    };
    auto rows = std::make_shared<Recorder>();
    rows->heights = {std::vector<double>(3, 44)};
    auto table = makeTable(rows);
    table->drag({0, 70});  // a short list still gives under the finger
    // Three rows make 132 points, less than 480, so after the deceleration time the offset is back
    // at 0. "end(1)" records that deceleration followed the drag.
    MainQueue::advance(ScrollView::kDecelerationDuration);
    EXPECT_EQ(rows->events, (std::vector<std::string>{"willBeginDragging", "end(1)", "didEndDecelerating"}));
    EXPECT_EQ(table->contentOffset().y, 0);
}

TEST_F(TableViewTest, FaultyAnswersFromTheDataSourceDoNotBreakTheLayout) {
    struct Faulty : Rows {
        // Section 0 reports a negative row count, row 1 a negative height, and no cell is ever
        // supplied.
        int64_t numberOfRowsInSection(TableView&, int64_t s) override { return s == 0 ? -5 : 3; }
        int64_t numberOfSectionsInTableView(TableView&) override { return 2; }
        std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath& p) override {
            return p.row == 1 ? -40.0 : 44.0;
        }
        std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath&) override { return nullptr; }
    };
    auto rows = std::make_shared<Faulty>();
    auto table = makeTable(rows);
    // A negative row count is read as zero rows.
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);
    // Row 1's negative height leaves it no space, so only rows 0 and 2 of section 1 are visible,
    // and the content is 2 × 44 = 88.
    EXPECT_EQ(table->indexPathsForVisibleRows(), (std::vector<IndexPath>{{1, 0}, {1, 2}}));
    EXPECT_EQ(table->contentSize().height, 88);
}

}  // namespace
