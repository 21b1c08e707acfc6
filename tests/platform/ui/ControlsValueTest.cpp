/*
 * Exercises the value controls (a segmented control, a switch, a page control and a spinner)
 * through taps from the ControlsTest helpers and through direct setters. Taps change values and
 * send ValueChanged, while the switch shows that setting a value in code sends nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/ControlsFixture.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Touch.h"

using namespace platform;

class ControlsValueTest : public ControlsTest {};

TEST_F(ControlsValueTest, SegmentTapsSelectBySpotAndReportOnlyChanges) {
    auto window = makeWindow();
    // Two segments share a frame 200 wide that starts at x 60, so each is 100 wide and the
    // boundary is at x 160.
    auto seg = SegmentedControl::initWithItems({"普通", "增值"});
    seg->setFrame({60, 27, 200, 30});
    seg->setSelectedSegmentIndex(0);
    window->addSubview(seg);
    std::vector<int64_t> changes;
    seg->addTarget(
        this, [&](Control& c) { changes.push_back(static_cast<SegmentedControl&>(c).selectedSegmentIndex()); },
        ControlEventValueChanged);
    struct Case {
        double x;
        int64_t selected;
    };
    // A tap at x 70 stays in segment 0, 161 selects 1, 259 stays in 1 and sends nothing, and 159
    // goes back to 0, so only two changes are reported.
    for (auto c : std::vector<Case>{{70, 0}, {161, 1}, {259, 1}, {159, 0}}) {
        EXPECT_EQ(deliverTap(*window, {c.x, 40}), seg);
        EXPECT_EQ(seg->selectedSegmentIndex(), c.selected);
    }
    EXPECT_EQ(changes, (std::vector<int64_t>{1, 0}));
    // An index out of range clears the selection to kNoSegment.
    seg->setSelectedSegmentIndex(5);
    EXPECT_EQ(seg->selectedSegmentIndex(), SegmentedControl::kNoSegment);
    seg->setEnabled(false);
    // A disabled control ignores the tap, so the selection stays cleared.
    deliverTap(*window, {161, 40});
    EXPECT_EQ(seg->selectedSegmentIndex(), SegmentedControl::kNoSegment);
}

TEST_F(ControlsValueTest, SwitchesFlipOnTapButNotFromCode) {
    auto window = makeWindow();
    auto sw = Switch::create({0, 0, 51, 31});
    window->addSubview(sw);
    int changes = 0;
    sw->addTarget(
        this, [&](Control&) { ++changes; }, ControlEventValueChanged);
    // The tap turns the switch from off to on and counts one change; setOn(false) in code adds
    // none.
    deliverTap(*window, {10, 10});
    EXPECT_TRUE(sw->isOn());
    sw->setOn(false);
    EXPECT_EQ(changes, 1);
}

TEST_F(ControlsValueTest, PageControlsKeepThePageInRangeAndHideSinglePages) {
    auto window = makeWindow();
    auto dots = PageControl::create({0, 400, 320, 35});
    window->addSubview(dots);
    dots->setNumberOfPages(3);
    // Page 7 is held to the last index, 2.
    dots->setCurrentPage(7);
    EXPECT_EQ(dots->currentPage(), 2);
    // A tap in the left half steps back one page.
    deliverTap(*window, {10, 410});  // left half: back a page
    EXPECT_EQ(dots->currentPage(), 1);
    dots->setNumberOfPages(1);
    // Shrinking to a single page brings the current page to 0.
    EXPECT_EQ(dots->currentPage(), 0);
    EXPECT_TRUE(dots->showsDots());
    dots->setHidesForSinglePage(true);
    EXPECT_FALSE(dots->showsDots());
    // Once the dots are hidden the control takes no touches, so the tap hits nothing.
    EXPECT_EQ(deliverTap(*window, {10, 410}), nullptr);  // nothing drawn, nothing to touch
}

TEST_F(ControlsValueTest, SpinnersHideWhileStopped) {
    auto spinner = ActivityIndicatorView::initWithActivityIndicatorStyle(ActivityIndicatorViewStyle::Gray);
    // A new spinner is hidden until it is started.
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    spinner->setHidesWhenStopped(false);
    spinner->stopAnimating();
    // With hidesWhenStopped off, stopping leaves it visible.
    EXPECT_FALSE(spinner->isHidden());
}
