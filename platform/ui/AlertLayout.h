#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"

namespace platform {

class AlertView;

// Where the parts of a shown alert stand, in the points of the screen it is
// drawn over: the one geometry the renderer draws and the test driver taps.
//
// The box is 270 points wide, centred across the screen and, up and down, on
// the room above the keyboard (the whole screen without it), at least 20
// points from the top. It grows with its title and message, but the text may
// come from a server, so the box is at most the height between margins of 20
// points above and below: the title gets the lines that fit in what the
// fields and buttons leave (less one line for the message, when there is a
// message and room for both), the message what the title leaves, each cut
// with "…" on its last line. The buttons are thus always on the screen, above
// the keyboard; should the fields and buttons alone not fit, the box keeps
// its bottom there and loses its top, and buttons taller than the room left
// shrink to share it.
struct AlertLayout {
    static constexpr double kWidth = 270;
    static constexpr double kTextWidth = 238;
    static constexpr double kButtonHeight = 44;
    static constexpr double kMargin = 20;

    Rect box;
    Font titleFont = Font::boldSystemFontOfSize(17);
    Font messageFont = Font::systemFontOfSize(13);
    std::vector<TextLine> titleLines;
    std::vector<TextLine> messageLines;
    Rect titleBox;
    Rect messageBox;
    // One rect per text field, in order.
    std::vector<Rect> fields;
    // One rect per button, by button index.
    std::vector<Rect> buttons;
    // Two buttons share one row; any other number stacks.
    bool sideBySide = false;

    // `keyboardTop`: the top of the keyboard while it is up, in the same points.
    static AlertLayout of(const AlertView& alert, Size screen, std::optional<double> keyboardTop);
    // With the keyboard as it stands now.
    static AlertLayout of(const AlertView& alert, Size screen);

    // The index of the button under `p`, if any.
    std::optional<int64_t> buttonAt(Point p) const;
};

}  // namespace platform
