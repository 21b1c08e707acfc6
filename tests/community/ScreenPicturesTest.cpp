/*
 * Renders the window into a picture and checks pixel colours inside the rectangles of the settings
 * rows, the relation centre's segmented control and a swiped message cell. Each test logs in or
 * saves data, shows a screen and draws it. It then samples colours at points taken from view
 * frames converted out of their superviews. The fixture's draw and onScreen supply the picture and
 * those rectangles, and the picture helpers count or compare pixels against reference colours
 * within a tolerance.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CommunityFixture.h"
#include "community/PVAMessageCell.h"
#include "community/PVAMessageVC.h"
#include "community/PVARelationCenterVC.h"
#include "community/PVASettingsVC.h"
#include "platform/ui/Button.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "services/records/MessageInfo.h"
#include "tests/support/PictureProbe.h"

// What the settings, the relation centre and the message list look like, read
// from their pictures: the controls' states the outline names must show.
namespace screen_pictures {

using picture::countNear;
using picture::kBlack;
using picture::kWhite;
using picture::near;
using picture::Rgb;
using picture::rgbAt;
using platform::Rect;

using picture::kChevronGrey;
using picture::kGroupedGrey;
using picture::kOrange;

class ScreenPicturesTest : public CommunityTest {
protected:
    // EXPECT only records a failure and still returns what was drawn, which may be null, so every
    // caller also ASSERTs on the result before reading pixels.
    std::shared_ptr<platform::Image> draw() const {
        auto picture = platform::Renderer::draw(*window, 2);
        EXPECT_TRUE(picture);
        return picture;
    }
    // Converts the view's own bounds against a null target view, giving the rectangle these tests
    // treat as screen coordinates when sampling the picture.
    static Rect onScreen(const platform::View& view) { return view.convertRectToView(view.bounds(), nullptr); }
    static double screenWidth() { return platform::Screen::main().width; }
};

TEST_F(ScreenPicturesTest, SettingsRowsStandWhiteOnTheGreyEachWithItsChevron) {
    logIn();
    auto settings = show<PVASettingsVC>();
    auto picture = draw();
    ASSERT_TRUE(picture);
    const double w = screenWidth();
    double below = 0;
    // Checks the first row of each of the two sections, and `below` ends as the bottom edge of the
    // second row for the final background check.
    for (int64_t section : {0, 1}) {
        SCOPED_TRACE(section);
        auto cell = settings->tableView()->cellForRowAtIndexPath({section, 0});
        ASSERT_TRUE(cell);
        Rect row = onScreen(*cell);
        // A 33-point strip at the right edge, trimmed 10 points at top and bottom so row
        // separators stay out, must hold more than 30 pixels within 12 of the chevron grey.
        EXPECT_GT(countNear(*picture, {w - 33, row.y() + 10, 33, row.height() - 20}, kChevronGrey, 12), 30);
        EXPECT_TRUE(near(rgbAt(*picture, w / 2, row.y() + 4), kWhite, 2)) << "a white row";
        // Sampling 4 points above the row's top lands outside the row, where the grouped grey
        // background must show.
        EXPECT_TRUE(near(rgbAt(*picture, w / 2, row.y() - 4), kGroupedGrey, 2)) << "on the grey above it";
        // Pixels within a wide tolerance of 60 around black, in the 120 points from x = 15, stand
        // for the title text.
        EXPECT_GT(countNear(*picture, {15, row.y(), 120, row.height()}, kBlack, 60), 20) << "its title";
        below = row.maxY();
    }
    // Forty points under the last checked row must already be plain background grey.
    EXPECT_TRUE(near(rgbAt(*picture, w / 2, below + 40), kGroupedGrey, 2));
}

// The navigation bar is orange and the control's tint white: the chosen
// segment is a white block with its title in orange, the other white on orange.
TEST_F(ScreenPicturesTest, TheRelationCentreShowsTheChosenSegmentsTitle) {
    logIn();
    auto screen = show<PVARelationCenterVC>();
    // Answers the load the screen starts when shown with an empty list, so no request is left
    // pending before the taps.
    ASSERT_TRUE(answer("v1/user/getUserRelations", success({{"List", platform::Json::array()}})));
    auto control = screen->segmentedControl();
    Rect frame = onScreen(*control);
    // Segment 1 is chosen first and 0 second, and each tap starts the request answered below: the
    // added relations for 1 and the user relations for 0.
    for (int64_t chosen : {1, 0}) {
        SCOPED_TRACE(chosen);
        // Taps the centre of the chosen half, a quarter or three quarters of the way across the
        // control, at its vertical middle.
        ASSERT_TRUE(driver.tapAt({frame.x() + frame.width() * (chosen == 0 ? 0.25 : 0.75), frame.midY()}));
        ASSERT_TRUE(answer(chosen == 1 ? "v1/user/getAddedUserRelations" : "v1/user/getUserRelations",
                           success({{"List", platform::Json::array()}})));
        ASSERT_EQ(control->selectedSegmentIndex(), chosen);
        // The answered load must have removed the loading overlay, or it would cover the control
        // in the picture.
        ASSERT_FALSE(overlayShown());
        auto picture = draw();
        ASSERT_TRUE(picture);
        const double half = frame.width() / 2;
        // With chosen = 1, mine starts at frame.x() + half and other at frame.x(); with chosen = 0
        // they swap.
        Rect mine{frame.x() + half * static_cast<double>(chosen), frame.y(), half, frame.height()};
        Rect other{frame.x() + half * static_cast<double>(1 - chosen), frame.y(), half, frame.height()};
        // A point 5 in and 3 down from a half's corner samples its background rather than its
        // title.
        EXPECT_TRUE(near(rgbAt(*picture, mine.x() + 5, mine.y() + 3), kWhite, 2));
        EXPECT_GT(countNear(*picture, mine.inset({4, 4, 4, 4}), kOrange), 30) << "the chosen title";
        EXPECT_TRUE(near(rgbAt(*picture, other.x() + 5, other.y() + 3), kOrange, 2));
        EXPECT_GT(countNear(*picture, other.inset({4, 4, 4, 4}), kWhite), 30) << "the other title";
    }
}

// A long message swiped: its lines slide left beside the delete control,
// which covers none of them.
TEST_F(ScreenPicturesTest, ASwipedMessageShowsItsTextBesideTheDeleteControl) {
    MessageInfo message;
    message.mMsgId = "long";
    message.mTitle = "一条很长的消息";
    message.mContent =
        "这是一条很长的推送消息，内容足够长，可以在消息列表中折成好几行，用来看看整段文字是否完整地显示。";
    message.mTime = "2016-01-03 09:00:00";
    ASSERT_TRUE(message.saveItem());
    auto screen = show<PVAMessageVC>();
    // Row 0 of section 0 is taken as the saved message's cell.
    auto cell = std::dynamic_pointer_cast<PVAMessageCell>(screen->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    Rect text = onScreen(*cell->mContentLabel);
    // Kept in the cell's own coordinates, unlike text, so the check below can show that the swipe
    // moves the whole cell rather than re-laying out the label.
    const Rect frameBefore = cell->mContentLabel->frame();

    ASSERT_TRUE(driver.swipeRowShowing("一条很长的消息")) << driver.lastFailure();
    auto button = screen->tableView()->deleteConfirmationButton();
    ASSERT_TRUE(button);
    Rect control = onScreen(*button);
    const double w = screenWidth();
    EXPECT_EQ(control.maxX(), w);
    EXPECT_EQ(cell->mContentLabel->frame(), frameBefore) << "the outline keeps the cell's frames";
    Rect slid = onScreen(*cell->mContentLabel);
    // The label's screen x must shift left by exactly the control's width: with a control 80 wide,
    // a label at x = 15 ends at x = -65.
    EXPECT_EQ(slid.x(), text.x() - control.width());

    auto picture = draw();
    ASSERT_TRUE(picture);
    // Any dark pixel inside the control's rectangle would mean message text drawn under it.
    EXPECT_EQ(countNear(*picture, control, kBlack, 60), 0) << "nothing of the message under the control";
    EXPECT_GT(countNear(*picture, {0, slid.y(), control.x(), slid.height()}, kBlack, 60), 200) << "its lines beside it";
    // More than 1000 pixels within 10 of pure red fill the control.
    EXPECT_GT(countNear(*picture, control, {255, 0, 0}, 10), 1000) << "the control";
}

}  // namespace screen_pictures
