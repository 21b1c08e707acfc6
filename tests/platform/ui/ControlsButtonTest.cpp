/*
 * Checks Button's titles, colours and images for each state, its target actions on taps and its
 * fitted size, using ControlsTest's makeWindow and deliverTap helpers. A state with no value of
 * its own shows the Normal one; the case table spells out which state combination wins.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/ControlsFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Touch.h"

using namespace platform;

class ControlsButtonTest : public ControlsTest {};

TEST_F(ControlsButtonTest, StatesWithoutTheirOwnValueShowTheNormalOne) {
    // One row for each combination of enabled, selected and highlighted, with the title and colour
    // expected for it.
    struct Case {
        std::string name;
        bool enabled, selected, highlighted;
        std::optional<std::string> title;
        Color colour;
    };
    const Color orange = Color::rgb(255, 127, 0), grey = Color::white(2.0 / 3);
    // Normal "喜欢" orange; disabled "3" grey; selected has no title of its own but a colour.
    std::vector<Case> cases = {
        {"normal", true, false, false, "喜欢", orange},
        {"disabled", false, false, false, "3", grey},
        {"selected", true, true, false, "喜欢", Color::blueColor()},
        {"highlighted", true, false, true, "喜欢", orange},
        {"selected and highlighted", true, true, true, "喜欢", orange},
        {"disabled and selected", false, true, false, "喜欢", orange},
    };
    // Each case builds a new button, so states from an earlier case cannot carry over. Selected
    // with highlighted, and disabled with selected, both fall back to the normal title and orange,
    // because no value was set for those combinations.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = Button::buttonWithType(ButtonType::Custom);
        b->setTitle("喜欢");
        b->setTitle("3", ControlStateDisabled);
        b->setTitleColor(orange);
        b->setTitleColor(grey, ControlStateDisabled);
        b->setTitleColor(Color::blueColor(), ControlStateSelected);
        b->setEnabled(c.enabled);
        b->setSelected(c.selected);
        b->setHighlighted(c.highlighted);
        EXPECT_EQ(b->currentTitle(), c.title);
        EXPECT_EQ(b->currentTitleColor(), c.colour);
        EXPECT_EQ(b->displayedText(), c.title);
        // value_or makes the label's empty text the expected value whenever no title applies.
        EXPECT_EQ(b->titleLabel()->text(), c.title.value_or(""));
    }
}

TEST_F(ControlsButtonTest, ImagesFallBackToNormalAndCanBeRemoved) {
    auto normal = Image::withPixels(1, 1, {0xFF000000u});
    // A 2 by 2 white image, used for both the highlighted and the selected state.
    auto selected = Image::withPixels(2, 2, std::vector<uint32_t>(4, 0xFFFFFFFFu));
    auto b = Button::create({0, 0, 24, 24});
    b->setImage(normal);
    b->setImage(selected, ControlStateHighlighted);
    b->setImage(selected, ControlStateSelected);
    EXPECT_EQ(b->currentImage(), normal);
    b->setSelected(true);
    EXPECT_EQ(b->currentImage(), selected);
    // Removing the selected image with nullptr makes the button fall back to the normal one again.
    b->setImage(nullptr, ControlStateSelected);
    EXPECT_EQ(b->currentImage(), normal);
    // With no background image set in any state, the current one is null.
    EXPECT_EQ(b->currentBackgroundImage(), nullptr);
    b->setBackgroundImage(selected);
    EXPECT_EQ(b->currentBackgroundImage(), selected);
    // No title anywhere: nothing to read.
    EXPECT_EQ(b->currentTitle(), std::nullopt);
}

TEST_F(ControlsButtonTest, TapsSendTouchUpInsideOnlyWhileEnabledAndTargetsCanBeRemoved) {
    auto window = makeWindow();
    auto b = Button::create({0, 0, 100, 44});
    window->addSubview(b);
    int mine = 0, theirs = 0;
    // other serves only as the key under which the second action is stored.
    int other = 0;
    b->addTarget(
        &mine,
        [&](Control& sender) {
            EXPECT_EQ(&sender, b.get());
            ++mine;
        },
        ControlEventTouchUpInside);
    b->addTarget(
        &other, [&](Control&) { ++theirs; }, ControlEventTouchUpInside | ControlEventValueChanged);
    // The first tap runs both actions.
    deliverTap(*window, {50, 20});
    b->setEnabled(false);
    // While the button is disabled the tap still lands on it, since deliverTap returns it, but no
    // action runs.
    EXPECT_EQ(deliverTap(*window, {50, 20}), b);  // swallowed
    b->setEnabled(true);
    // Only the action stored under &mine is removed, so the third tap reaches only the other one:
    // mine ends at 1 and theirs at 2.
    b->removeTargets(&mine);
    deliverTap(*window, {50, 20});
    EXPECT_EQ(mine, 1);
    EXPECT_EQ(theirs, 2);
}

TEST_F(ControlsButtonTest, SizeThatFitsCoversTitleImageAndInsets) {
    auto b = Button::create();
    b->titleLabel()->setFont(Font::systemFontOfSize(10));
    b->setTitle("首页");                                                     // two wide characters: 20 by 12
    // 60 pixels at scale 2 make 30 points.
    b->setImage(Image::withPixels(60, 60, std::vector<uint32_t>(3600), 2));  // 30 by 30 points
    b->setContentEdgeInsets({1, 2, 3, 4});
    // Width is title 20 plus image 30 plus left 2 and right 4 insets, 56 in all. Height is the
    // taller of image 30 and title 12, plus top 1 and bottom 3, 34 in all.
    Size s = b->sizeThatFits({});
    EXPECT_DOUBLE_EQ(s.width, 20 + 30 + 2 + 4);
    EXPECT_DOUBLE_EQ(s.height, 30 + 1 + 3);
}
