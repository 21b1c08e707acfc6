/*
 * Checks a one-component picker wheel fed by Banks. Banks serves bank names as 40-point rows,
 * builds a new centred label for each row, counts how often each row is asked for, and records
 * every row the delegate is told was selected. The fixture places the picker, 180 points high at y
 * 400, inside a shown screen. Tests read its rows and selection band, turn it as a user would or
 * from code, reload it with changed names, and check the driver's outline and the rendered pixels.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextAlignment.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/testing/Driver.h"
#include "platform/testing/TestContext.h"

using namespace platform;

namespace {

// Rows of bank names, as a wallet sheet gives them: 40 points high, each a new label.
class Banks : public PickerViewDataSource, public PickerViewDelegate {
public:
    explicit Banks(std::vector<std::string> names) : names(std::move(names)) {}

    // Only component 0 is expected; the row count follows names, so changing names and reloading
    // changes the rows.
    int64_t numberOfRowsInComponent(PickerView&, int64_t component) override {
        EXPECT_EQ(component, 0);
        return static_cast<int64_t>(names.size());
    }
    // height is passed through as it is, so tests can hand the picker no height, a negative one or
    // NaN.
    std::optional<double> rowHeightForComponent(PickerView&, int64_t) override { return height; }
    std::optional<double> widthForComponent(PickerView& picker, int64_t) override { return picker.width(); }
    // Fails the test if the picker offers a view to reuse. Each call builds a new label inset 10
    // points from the left, right and top, and counts the call in asked.
    std::shared_ptr<View> viewForRow(PickerView& picker, int64_t row, int64_t component,
                                     std::shared_ptr<View> reusing) override {
        EXPECT_EQ(component, 0);
        EXPECT_EQ(reusing, nullptr);
        ++asked[row];
        auto label = Label::create({10, 10, picker.width() - 20, 20});
        label->setTextAlignment(TextAlignment::Center);
        label->setFont(Font::boldSystemFontOfSize(18));
        label->setText(names.at(static_cast<size_t>(row)));
        return label;
    }
    // Records each row the delegate is told about, in order.
    void didSelectRow(PickerView&, int64_t row, int64_t component) override {
        EXPECT_EQ(component, 0);
        turns.push_back(row);
    }

    std::vector<std::string> names;
    std::optional<double> height = 40;
    // asked counts viewForRow calls per row, and turns lists the selected rows in the order they
    // arrived.
    std::map<int64_t, int> asked;
    std::vector<int64_t> turns;
};

const std::vector<std::string> kFive = {"中国工商银行", "中国农业银行", "中国银行", "中国建设银行", "交通银行"};

class PickerViewTest : public ::testing::Test {
protected:
    // The window is shown before the picker gets its data source and joins the screen's view;
    // after setup, each row has been asked for exactly once.
    void SetUp() override {
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        picker->setDataSource(banks);
        picker->setDelegate(banks);
        screen->view()->addSubview(picker);
    }

    platform::testing::TestContext context;
    std::shared_ptr<Window> window = Window::create(Screen::main().bounds());
    std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();
    std::shared_ptr<Banks> banks = std::make_shared<Banks>(kFive);
    std::shared_ptr<PickerView> picker = PickerView::create({0, 400, Screen::main().width, 180});
    platform::testing::Driver driver;
};

TEST_F(PickerViewTest, ANewPickerStandsOnItsFirstRowWithEachRowANewView) {
    EXPECT_EQ(picker->selectedRow(), 0);
    EXPECT_EQ(picker->numberOfRows(), 5);
    EXPECT_EQ(picker->rowHeight(), 40);
    for (int64_t row = 0; row < 5; ++row) {
        // Setup built each of the five rows exactly once.
        EXPECT_EQ(banks->asked[row], 1) << row;
        EXPECT_EQ(picker->textOfRow(row), kFive[static_cast<size_t>(row)]);
    }
    // Rows outside 0..4 have no text.
    EXPECT_EQ(picker->textOfRow(5), std::nullopt);
    EXPECT_EQ(picker->textOfRow(-1), std::nullopt);
    // The chosen row in the middle band, the next ones below it.
    Rect band = picker->selectionBand();
    // The 40-point band is centred in the 180-point picker: (180 - 40) / 2 = 70.
    EXPECT_EQ(band, (Rect{0, 70, Screen::main().width, 40}));
    for (int64_t row = 0; row < 2; ++row) {
        auto view = picker->viewForRow(row);
        Point origin = view->convertToView({0, 0}, picker.get());
        // Row 0's label sits in the band at 70 + 10 = 80, its 10-point inset, and each later row
        // is 40 lower.
        EXPECT_EQ(origin, (Point{10, 80 + 40.0 * static_cast<double>(row)})) << row;
    }
    EXPECT_TRUE(banks->turns.empty());
}

TEST_F(PickerViewTest, RowHeightsFromOutsideFallBackToTheDefault) {
    struct Case {
        const char* name;
        std::optional<double> given;
        double used;
    };
    for (const Case& c : std::vector<Case>{{"given", 40, 40},
                                           {"none", std::nullopt, PickerView::kDefaultRowHeight},
                                           {"negative", -5, PickerView::kDefaultRowHeight},
                                           {"not a number", std::nan(""), PickerView::kDefaultRowHeight}}) {
        SCOPED_TRACE(c.name);
        banks->height = c.given;
        // The data source's height is only read again on reload.
        picker->reloadAllComponents();
        EXPECT_EQ(picker->rowHeight(), c.used);
    }
}

TEST_F(PickerViewTest, OnlyATurnToAnotherRowTellsTheDelegate) {
    // Turning to the row already chosen returns true but tells the delegate nothing; turning to 3
    // twice reports 3 only once.
    EXPECT_TRUE(picker->turnToRow(0));
    EXPECT_TRUE(banks->turns.empty()) << "the wheel came to rest where it stood";
    EXPECT_TRUE(picker->turnToRow(3));
    EXPECT_TRUE(picker->turnToRow(3));
    EXPECT_TRUE(picker->turnToRow(1));
    EXPECT_EQ(banks->turns, (std::vector<int64_t>{3, 1}));
    // Rows outside 0..4 are refused and leave the selection at 1.
    EXPECT_FALSE(picker->turnToRow(5));
    EXPECT_FALSE(picker->turnToRow(-1));
    EXPECT_EQ(picker->selectedRow(), 1);

    // Turned by the program: the delegate hears nothing; the row stays within the rows.
    picker->selectRow(4, true);
    EXPECT_EQ(picker->selectedRow(), 4);
    // Asking for 99 leaves the selection on row 4, the last row, and asking for -3 brings it to 0;
    // the delegate hears neither.
    picker->selectRow(99, false);
    EXPECT_EQ(picker->selectedRow(), 4);
    picker->selectRow(-3, false);
    EXPECT_EQ(picker->selectedRow(), 0);
    EXPECT_EQ(banks->turns, (std::vector<int64_t>{3, 1}));
}

TEST_F(PickerViewTest, AReloadAsksForEveryRowAgainAndKeepsTheSelectionWithinTheRows) {
    picker->selectRow(4, false);
    auto before = picker->viewForRow(0);
    banks->names = {"中国银行", "交通银行"};
    picker->reloadAllComponents();
    EXPECT_EQ(picker->numberOfRows(), 2);
    // Row 4 no longer exists among two rows, so the selection comes down to the last row, 1.
    EXPECT_EQ(picker->selectedRow(), 1);
    EXPECT_NE(picker->viewForRow(0), before);
    // Row 0 was built once during setup and once on reload.
    EXPECT_EQ(banks->asked[0], 2);
    EXPECT_FALSE(before->isDescendantOf(picker.get())) << "the old rows left the picker";

    banks->names.clear();
    picker->reloadAllComponents();
    // With no rows the selection is -1, and neither turning nor selecting can move it.
    EXPECT_EQ(picker->selectedRow(), -1);
    EXPECT_FALSE(picker->turnToRow(0));
    picker->selectRow(0, false);
    EXPECT_EQ(picker->selectedRow(), -1);

    banks->names = kFive;
    picker->reloadAllComponents();
    // When rows return the selection goes back to 0, and no reload told the delegate of a
    // selection.
    EXPECT_EQ(picker->selectedRow(), 0);
    EXPECT_TRUE(banks->turns.empty());
}

TEST_F(PickerViewTest, WithoutADataSourceThePickerIsEmpty) {
    auto bare = PickerView::create({0, 0, 320, 180});
    EXPECT_EQ(bare->numberOfRows(), 0);
    EXPECT_EQ(bare->selectedRow(), -1);
    // A picker with no data source reports no rows, a selection of -1 and the state "no rows".
    EXPECT_EQ(bare->describeState(), "no rows");
    {
        auto gone = std::make_shared<Banks>(kFive);
        bare->setDataSource(gone);
        // The only shared owner of gone ends with this block, and the reload after it still finds
        // no rows.
        bare->setDelegate(gone);
    }
    bare->reloadAllComponents();
    EXPECT_EQ(bare->numberOfRows(), 0);
}

// The outline names the chosen row; rows turned out of the picker's window are not shown.
TEST_F(PickerViewTest, TheScreenShowsTheChosenRowAndItsNeighboursOnly) {
    // The picker's frame starts at (0,400). Rows 0 and 1 are inside the picker's window, while row
    // 3 lies outside it and is not shown.
    std::string outline = driver.printScreen();
    EXPECT_NE(outline.find("PickerView (0,400,"), std::string::npos) << outline;
    EXPECT_NE(outline.find("row=0 \"中国工商银行\""), std::string::npos) << outline;
    EXPECT_TRUE(driver.isShowing("中国工商银行"));
    EXPECT_TRUE(driver.isShowing("中国农业银行"));
    EXPECT_FALSE(driver.isShowing("中国建设银行")) << outline;

    // pick turns the wheel as a user would, so the delegate hears about row 3 and that row comes
    // into view.
    ASSERT_TRUE(driver.pick("中国建设银行")) << driver.lastFailure();
    EXPECT_EQ(picker->selectedRow(), 3);
    EXPECT_EQ(banks->turns, std::vector<int64_t>{3});
    EXPECT_TRUE(driver.isShowing("中国建设银行"));
    EXPECT_NE(driver.printScreen().find("row=3 \"中国建设银行\""), std::string::npos);
}

TEST_F(PickerViewTest, APickerOutOfReachCannotBeTurned) {
    // A name no row shows, a view laid over the picker, and a hidden picker each make pick fail
    // with its own message, leaving row 0 chosen and no turns recorded.
    EXPECT_FALSE(driver.pick("招商银行"));
    EXPECT_NE(driver.lastFailure().find("no row of the picker shows it"), std::string::npos) << driver.lastFailure();

    auto cover = View::create(picker->frame());
    screen->view()->addSubview(cover);
    EXPECT_FALSE(driver.pick("中国银行"));
    EXPECT_NE(driver.lastFailure().find("covered"), std::string::npos) << driver.lastFailure();
    cover->removeFromSuperview();

    picker->setHidden(true);
    EXPECT_FALSE(driver.pick("中国银行"));
    EXPECT_NE(driver.lastFailure().find("no picker is visible"), std::string::npos) << driver.lastFailure();
    EXPECT_TRUE(banks->turns.empty());
    EXPECT_EQ(picker->selectedRow(), 0);
}

TEST_F(PickerViewTest, TheRendererDrawsTheBandAndTheRowsInsideThePicker) {
    screen->view()->setBackgroundColor(Color::whiteColor());
    window->layoutIfNeeded();
    auto picture = Renderer::draw(*window, 1);
    ASSERT_TRUE(picture);
    // Counts the pixels in an area, given in points, whose colour ignoring the top byte is not
    // white.
    auto inked = [&](Rect area) {
        int n = 0;
        for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y)
            for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x)
                if ((picture->pixelAt(x, y) & 0xFFFFFF) != 0xFFFFFF) ++n;
        return n;
    };
    double w = Screen::main().width;
    // Row 0's text lies in the band at 400 + 70 + 10 = 480, 20 points high.
    EXPECT_GT(inked({0, 480, w, 20}), 50) << "the chosen row's text";
    // The band's top edge is at 400 + 70 = 470, so rows 469 and 470 cover it.
    EXPECT_GT(inked({0, 469, w, 2}), w / 2) << "the band's upper line";
    // The picker ends at 400 + 180 = 580, and rows that would lie below it are clipped.
    EXPECT_EQ(inked({0, 580, w, 80}), 0) << "rows below the picker are cut off";
    EXPECT_EQ(inked({0, 300, w, 100}), 0) << "and nothing above it";
}

}  // namespace
