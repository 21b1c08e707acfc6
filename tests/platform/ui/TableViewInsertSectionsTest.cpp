/*
 * Tests that inserting sections into a table measures only the new sections when they are appended
 * after the last one, and reloads everything otherwise. A Days object is both data source and
 * delegate. It counts height questions and header view requests, so each test can tell how much
 * work an insertion cost. Before each test, SetUp loads ten sections of five rows into a 478-point
 * table and lays it out.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "platform/testing/TestContext.h"
#include "platform/ui/TableView.h"

using namespace platform;

namespace {

// Days of rows, each day with a header view, counting what the table asks.
class Days : public TableViewDataSource, public TableViewDelegate {
public:
    // Row count per section; the number of sections is the size of this vector.
    std::vector<int64_t> rows;
    int heightQueries = 0;
    int headerRequests = 0;
    // Runs once, inside the first height question.
    std::function<void(TableView&)> duringHeights;

    int64_t numberOfSectionsInTableView(TableView&) override { return static_cast<int64_t>(rows.size()); }
    int64_t numberOfRowsInSection(TableView&, int64_t s) override { return rows.at(static_cast<size_t>(s)); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath&) override {
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        return cell ? cell : TableViewCell::initWithStyle(TableViewCellStyle::Default, "row");
    }
    std::optional<double> heightForRowAtIndexPath(TableView& table, const IndexPath& p) override {
        ++heightQueries;
        // The callback is moved out and cleared before it runs. A reload started inside it asks
        // for heights again, finds it empty and does not run it a second time.
        if (auto once = std::move(duringHeights)) {
            duringHeights = nullptr;
            once(table);
        }
        // The last row of each section is 96 points and the others are 66, so a five-row section
        // with its 30-point header is 30 + 4 × 66 + 96 = 390 points.
        return p.row + 1 == rows.at(static_cast<size_t>(p.section)) ? 96.0 : 66.0;
    }
    std::optional<double> heightForHeaderInSection(TableView&, int64_t) override { return 30; }
    std::shared_ptr<View> viewForHeaderInSection(TableView&, int64_t) override {
        ++headerRequests;
        return View::create();
    }
};

class TableViewInsertSectionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        days->rows.assign(10, 5);
        table->setDataSource(days);
        table->setDelegate(days);
        table->reloadData();
        table->layoutIfNeeded();
    }

    std::set<TableViewCell*> onScreen() {
        std::set<TableViewCell*> cells;
        for (auto& cell : table->visibleCells()) cells.insert(cell.get());
        return cells;
    }

    platform::testing::TestContext context;
    std::shared_ptr<Days> days = std::make_shared<Days>();
    std::shared_ptr<TableView> table = TableView::initWithFrame({0, 64, 375, 478}, TableViewStyle::Plain);
};

// Appended days are measured alone; the rows and headers on screen stay.
TEST_F(TableViewInsertSectionsTest, AppendedSectionsCostOnlyWhatTheyAdd) {
    // At the bottom the last existing rows are on screen. Comparing the cell objects afterwards
    // shows that appending did not rebuild them.
    table->setContentOffset({0, table->maximumContentOffset().y});
    table->layoutIfNeeded();
    const auto cells = onScreen();
    const double height = table->contentSize().height;
    days->heightQueries = 0;
    days->headerRequests = 0;

    days->rows.insert(days->rows.end(), {3, 1});
    table->insertSections(10, 2, TableViewRowAnimation::None);
    // Four heights: three rows of the first new section and one of the second, with none for the
    // fifty existing rows.
    EXPECT_EQ(days->heightQueries, 4);
    EXPECT_EQ(days->headerRequests, 0);
    EXPECT_EQ(onScreen(), cells);
    EXPECT_EQ(table->numberOfSections(), 12);
    // Section 10 adds 30 + 66 + 66 + 96 = 258 and section 11 adds 30 + 96 = 126, so 384 in all.
    EXPECT_EQ(table->contentSize().height, height + 30 + 66 + 66 + 96 + 30 + 96);
    // Row 0 of section 11 starts after section 10's 258 points and its own 30-point header, which
    // is height + 288.
    EXPECT_EQ(table->rectForRowAtIndexPath({11, 0}), (Rect{0, height + 288, 375, 96}));

    // Scrolled to them, they show; the geometry is what a reload gives.
    table->setContentOffset({0, table->maximumContentOffset().y});
    table->layoutIfNeeded();
    EXPECT_TRUE(table->cellForRowAtIndexPath({11, 0}));
    EXPECT_TRUE(table->headerViewForSection(11));
    const Rect appended = table->rectForRowAtIndexPath({10, 2});
    // A reload measures everything again, so matching rects and totals show the appended layout
    // equals a full layout.
    table->reloadData();
    EXPECT_EQ(table->rectForRowAtIndexPath({10, 2}), appended);
    EXPECT_EQ(table->contentSize().height, height + 384);
}

// Sections added anywhere but after the last, or a count the data source does
// not have, reload the whole table.
TEST_F(TableViewInsertSectionsTest, OtherInsertionsReload) {
    struct Case {
        const char* name;
        int64_t first;
        int64_t count;
    };
    // "at the front" adds a new first section at index 0. "a wrong count" appends one section but
    // claims two starting at 11, which is past the old last index 10.
    for (const Case& c : std::vector<Case>{{"at the front", 0, 1}, {"a wrong count", 11, 2}}) {
        SCOPED_TRACE(c.name);
        days->rows.assign(10, 5);
        table->reloadData();
        days->rows.insert(c.first == 0 ? days->rows.begin() : days->rows.end(), 2);
        days->heightQueries = 0;
        table->insertSections(c.first, c.count, TableViewRowAnimation::None);
        // 52 is the ten old five-row sections plus the new two-row section, meaning every row was
        // measured again.
        EXPECT_EQ(days->heightQueries, 52);
        EXPECT_EQ(table->numberOfSections(), 11);
    }
}

// A data source that reloads from inside a height answer has the last word.
TEST_F(TableViewInsertSectionsTest, AReloadInsideAnAnswerWins) {
    days->heightQueries = 0;
    // Runs during the first height question of the reload below. It swaps the data for two one-row
    // sections and reloads from inside that answer.
    days->duringHeights = [this](TableView& t) {
        days->rows.assign(2, 1);
        t.reloadData();
    };
    table->reloadData();
    table->layoutIfNeeded();
    EXPECT_EQ(table->numberOfSections(), 2);
    // Each remaining section is a 30-point header plus a single last row of 96, giving 2 × 126 =
    // 252. Row {1,0} starts at 126 + 30 = 156.
    EXPECT_EQ(table->contentSize().height, 2 * (30 + 96));
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}), (Rect{0, 156, 375, 96}));
}

}  // namespace
