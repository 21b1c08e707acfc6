#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Screen.h"
#include "platform/testing/Driver.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "tests/platform/ControlsFixture.h"
#include "tests/support/PictureProbe.h"

// Named, so that its helpers stay apart from other files' in a unity build.
namespace table_row_drawing {

using namespace platform;
using picture::countNear;
using picture::kBlack;
using picture::kWhite;
using picture::near;
using picture::Rgb;
using picture::rgbAt;

using picture::kChevronGrey;
using picture::kGroupedGrey;
using picture::kOrange;

// Sections of rows made by a function, each 44 points high.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    Rows(std::vector<int64_t> sections, std::function<std::shared_ptr<TableViewCell>(const IndexPath&)> make)
        : sections_(std::move(sections)), make_(std::move(make)) {}
    int64_t numberOfSectionsInTableView(TableView&) override { return static_cast<int64_t>(sections_.size()); }
    int64_t numberOfRowsInSection(TableView&, int64_t section) override {
        return sections_[static_cast<size_t>(section)];
    }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath& path) override {
        return make_(path);
    }

private:
    std::vector<int64_t> sections_;
    std::function<std::shared_ptr<TableViewCell>(const IndexPath&)> make_;
};

std::shared_ptr<TableViewCell> titledRow(const std::string& title, TableViewCellAccessoryType accessory) {
    auto cell = TableViewCell::initWithStyle(TableViewCellStyle::Default, "");
    cell->textLabel()->setText(title);
    cell->setAccessoryType(accessory);
    return cell;
}

// A white 375 x 667 window at two pixels a point.
class TableRowDrawingTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        window = makePictureWindow();
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        Screen::reset();
        ControlsTest::TearDown();
    }

    std::shared_ptr<TableView> showTable(TableViewStyle style, std::shared_ptr<Rows> rows) {
        rows_ = std::move(rows);
        auto table = TableView::create({0, 0, 375, 667}, style);
        table->setDataSource(rows_);
        table->setDelegate(rows_);
        window->addSubview(table);
        window->layoutIfNeeded();
        return table;
    }

    std::shared_ptr<Image> draw() {
        auto picture = Renderer::draw(*window, 2);
        EXPECT_TRUE(picture);
        return picture;
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<Rows> rows_;
};

// The chevron stands in the 33 points the content gives up at the row's
// right; other accessories and a custom accessory view draw no chevron.
TEST_F(TableRowDrawingTest, ADisclosureRowEndsInAGreyChevronBesideItsNarrowedContent) {
    struct Case {
        const char* name;
        TableViewCellAccessoryType accessory;
        bool customView;
        bool chevron;
        double contentWidth;
    };
    for (const Case& c : std::vector<Case>{
             {"disclosure", TableViewCellAccessoryType::DisclosureIndicator, false, true, 375 - 33},
             {"none", TableViewCellAccessoryType::None, false, false, 375},
             {"disclosure replaced by a view", TableViewCellAccessoryType::DisclosureIndicator, true, false, 0},
         }) {
        SCOPED_TRACE(c.name);
        auto table =
            showTable(TableViewStyle::Plain, std::make_shared<Rows>(std::vector<int64_t>{3}, [&](const IndexPath&) {
                          auto cell = titledRow("修改密码", c.accessory);
                          if (c.customView) cell->setAccessoryView(View::create({0, 0, 10, 10}));
                          return cell;
                      }));
        auto picture = draw();
        ASSERT_TRUE(picture);
        auto cell = table->cellForRowAtIndexPath({0, 1});
        ASSERT_TRUE(cell);
        if (c.contentWidth > 0) EXPECT_EQ(cell->contentView()->width(), c.contentWidth);
        // The row spans 44 to 88: the mark is centred on 66, its point 15 from the edge.
        Rect mark{375 - 33, 44 + 10, 33, 24};
        int grey = countNear(*picture, mark, kChevronGrey, 12);
        if (c.chevron) {
            EXPECT_GT(grey, 30) << "the chevron";
            EXPECT_EQ(countNear(*picture, {375 - 14, 54, 14, 24}, kChevronGrey, 12), 0) << "15 points are left free";
        } else {
            EXPECT_EQ(grey, 0);
        }
        EXPECT_GT(countNear(*picture, {15, 44, 100, 44}, kBlack, 60), 20) << "the title still shows";
        table->removeFromSuperview();
    }
}

// A grouped table stands on the light grey with its rows white; its lines
// are inset between rows and run the full width at a section's top and bottom.
TEST_F(TableRowDrawingTest, GroupedRowsAreWhiteOnTheGreyWithInsetLinesBetweenThem) {
    auto table = showTable(TableViewStyle::Grouped,
                           std::make_shared<Rows>(std::vector<int64_t>{2, 1}, [](const IndexPath& path) {
                               return titledRow(path.section == 0 ? "功能介绍" : "公司资质",
                                                TableViewCellAccessoryType::DisclosureIndicator);
                           }));
    auto picture = draw();
    ASSERT_TRUE(picture);
    Rect first = table->rectForRowAtIndexPath({0, 0}), second = table->rectForRowAtIndexPath({0, 1});
    ASSERT_EQ(first.y(), 28) << "the grouped header above the first section";
    EXPECT_TRUE(near(rgbAt(*picture, 200, 24), kGroupedGrey, 2)) << "above the first section";
    EXPECT_TRUE(near(rgbAt(*picture, 200, first.midY() - 12), kWhite, 2)) << "a row";
    EXPECT_TRUE(near(rgbAt(*picture, 200, 600), kGroupedGrey, 2)) << "below the last section";
    Rgb line{200, 199, 204};
    auto lineAt = [&](double x, double y) { return near(rgbAt(*picture, x, y), line, 4); };
    // The last pixel row inside each row carries its line.
    EXPECT_FALSE(lineAt(5, first.maxY() - 0.25)) << "between two rows the line leaves the left margin";
    EXPECT_TRUE(lineAt(100, first.maxY() - 0.25));
    EXPECT_TRUE(lineAt(5, second.maxY() - 0.25)) << "under a section's last row it runs the full width";
    EXPECT_TRUE(lineAt(5, first.minY())) << "over a section's first row it runs the full width";
    EXPECT_FALSE(lineAt(5, second.minY())) << "over a later row there is none";

    auto plain = TableView::create({0, 0, 10, 10}, TableViewStyle::Plain);
    EXPECT_FALSE(plain->backgroundColor()) << "a plain table keeps whatever is behind it";
}

// The chosen segment is filled with the tint and its title is cut out of it
// in the colour behind the control; the others are tint on that colour.
TEST_F(TableRowDrawingTest, TheChosenSegmentShowsItsTitleInTheColourBehindTheControl) {
    auto bar = View::create({0, 0, 375, 64});
    bar->setBackgroundColor(Color::rgb(255, 128, 0));
    window->addSubview(bar);
    auto control = SegmentedControl::initWithItems({"普通", "增值"});
    control->setFrame({127.5, 27, 120, 30});
    control->setTintColor(Color::whiteColor());
    bar->addSubview(control);
    for (int64_t selected : {0, 1}) {
        SCOPED_TRACE(selected);
        control->setSelectedSegmentIndex(selected);
        auto picture = draw();
        ASSERT_TRUE(picture);
        Rect chosen{127.5 + 60.0 * static_cast<double>(selected), 27, 60, 30};
        Rect other{127.5 + 60.0 * static_cast<double>(1 - selected), 27, 60, 30};
        Rect chosenTitle{chosen.x() + 10, 32, 40, 20}, otherTitle{other.x() + 10, 32, 40, 20};
        EXPECT_TRUE(near(rgbAt(*picture, chosen.x() + 5, 30), kWhite, 2)) << "filled with the tint";
        EXPECT_GT(countNear(*picture, chosenTitle, kOrange), 30) << "the chosen title, in the bar's orange";
        EXPECT_TRUE(near(rgbAt(*picture, other.x() + 5, 30), kOrange, 2)) << "the bar shows through";
        EXPECT_GT(countNear(*picture, otherTitle, kWhite), 30) << "the other title, in the tint";
    }
}

// While its delete button shows, the row's content (the content view and
// whatever the cell holds itself) slides left by the button's width: the
// texts stand beside the button, none under it, and come back when it closes.
TEST_F(TableRowDrawingTest, ASwipedRowSlidesItsContentBesideTheDeleteButton) {
    constexpr int64_t kOwnLabel = 7;
    auto table =
        showTable(TableViewStyle::Plain, std::make_shared<Rows>(std::vector<int64_t>{4}, [&](const IndexPath&) {
                      auto cell = titledRow("", TableViewCellAccessoryType::None);
                      // A label the cell holds itself, as a list's own cells add theirs,
                      // reaching the row's right edge.
                      auto label = Label::create({200, 10, 170, 30});
                      label->setTag(kOwnLabel);
                      label->setText("很长很长很长很长很长");
                      label->setFont(Font::boldSystemFontOfSize(17));
                      cell->addSubview(label);
                      return cell;
                  }));
    ASSERT_TRUE(table->swipeToDelete({0, 1}));
    auto cell = table->cellForRowAtIndexPath({0, 1});
    auto button = table->deleteConfirmationButton();
    ASSERT_TRUE(cell && button);
    platform::testing::Driver driver(window);
    std::string outline = driver.printScreen();
    auto label = cell->viewWithTag(kOwnLabel);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->frame(), (Rect{200, 10, 170, 30})) << "the frames stay as the cell set them";
    EXPECT_EQ(label->convertRectToView(label->bounds(), nullptr).x(), 200 - TableView::kDeleteButtonWidth);
    EXPECT_EQ(button->convertRectToView(button->bounds(), nullptr),
              (Rect{375 - TableView::kDeleteButtonWidth, 44, TableView::kDeleteButtonWidth, 44}));

    auto picture = draw();
    ASSERT_TRUE(picture);
    Rect buttonArea{375 - TableView::kDeleteButtonWidth, 44, TableView::kDeleteButtonWidth, 44};
    EXPECT_EQ(countNear(*picture, buttonArea, kBlack, 60), 0) << "no text under the button";
    EXPECT_GT(countNear(*picture, {118, 54, 170, 30}, kBlack, 60), 30) << "the text beside it";
    EXPECT_GT(countNear(*picture, {290, 44, 85, 44}, {255, 0, 0}, 10), 1000) << "the button itself";
    EXPECT_GT(countNear(*picture, {300, 88, 75, 44}, kBlack, 60), 30) << "the next row stays where it is";

    // A tap on the slid text closes the button without selecting the row.
    ASSERT_TRUE(driver.tapAt({150, 66}));
    EXPECT_FALSE(table->deleteConfirmationButton());
    EXPECT_EQ(label->convertRectToView(label->bounds(), nullptr).x(), 200);
    EXPECT_EQ(cell->bounds().origin, (Point{0, 0}));
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_NE(outline.find("TableViewCell (0,44,375,44) offset=82,0\n"), std::string::npos) << outline;
    EXPECT_NE(outline.find("Button (375,0,82,44) \"删除\""), std::string::npos) << outline;
}

}  // namespace table_row_drawing
