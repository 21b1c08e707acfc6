#include "platform/ui/AlertLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/AlertView.h"
#include "platform/ui/Keyboard.h"

namespace platform {

namespace {

constexpr double kPadding = 20;    // above the text and between it and the buttons
constexpr double kTextGap = 4;     // between title and message
constexpr double kFieldsTop = 12;  // above the first field
constexpr double kFieldPitch = 30;
constexpr double kFieldHeight = 24;
constexpr double kTextInset = 16;

// As many lines of `text` as fit in `room`, the last cut with "…": the layout
// reads no further than they show, whatever the text's length.
std::vector<TextLine> linesWithin(const Font& font, const std::string& text, double room) {
    // A whole line that fits exactly must not be lost to rounding.
    int maxLines = font.linesFitting(room);
    if (text.empty() || maxLines == 0) return {};
    return font.layout(text, AlertLayout::kTextWidth, LineBreakMode::TruncateTail, maxLines);
}

}  // namespace

AlertLayout AlertLayout::of(const AlertView& alert, Size screen, std::optional<double> keyboardTop) {
    static const std::string kNone;
    const std::string& title = alert.title() ? *alert.title() : kNone;
    const std::string& message = alert.message() ? *alert.message() : kNone;
    size_t fieldCount = 0;
    while (alert.textFieldAtIndex(fieldCount)) ++fieldCount;
    size_t buttonCount = alert.buttonTitles().size();

    AlertLayout l;
    l.sideBySide = buttonCount == 2;
    double rows = buttonCount == 0 ? 0 : l.sideBySide ? 1 : static_cast<double>(buttonCount);
    double above = std::max(0.0, keyboardTop ? std::min(*keyboardTop, screen.height) : screen.height);
    double buttonHeight = rows > 0 ? std::min(kButtonHeight, above / rows) : kButtonHeight;
    double fieldsHeight = fieldCount == 0 ? 0 : kFieldsTop + kFieldPitch * static_cast<double>(fieldCount);

    // The text gets what is left of the room between the margins.
    double room = above - 2 * kMargin - (2 * kPadding + fieldsHeight + rows * buttonHeight);
    double titleLine = l.titleFont.lineHeight(), messageLine = l.messageFont.lineHeight();
    double titleRoom = room;
    if (!message.empty() && room >= titleLine + kTextGap + messageLine) titleRoom = room - kTextGap - messageLine;
    l.titleLines = linesWithin(l.titleFont, title, titleRoom);
    double titleHeight = static_cast<double>(l.titleLines.size()) * titleLine;
    l.messageLines = linesWithin(l.messageFont, message, room - titleHeight - (l.titleLines.empty() ? 0 : kTextGap));
    double messageHeight = static_cast<double>(l.messageLines.size()) * messageLine;
    double gap = l.titleLines.empty() || l.messageLines.empty() ? 0 : kTextGap;

    double height = kPadding + (titleHeight + messageHeight + gap) + fieldsHeight + kPadding + rows * buttonHeight;
    // Centred in the room; only an alert whose fields and buttons alone
    // overfill it reaches the second bound, which keeps the buttons in view.
    double top = std::min(std::max(kMargin, (above - height) / 2), above - height);
    l.box = {(screen.width - kWidth) / 2, top, kWidth, height};

    double x = l.box.x() + kTextInset;
    l.titleBox = {x, l.box.y() + kPadding, kTextWidth, titleHeight};
    l.messageBox = {x, l.titleBox.maxY() + gap, kTextWidth, messageHeight};
    double y = l.messageBox.maxY() + (fieldCount == 0 ? 0 : kFieldsTop);
    for (size_t i = 0; i < fieldCount; ++i, y += kFieldPitch) l.fields.push_back({x, y, kTextWidth, kFieldHeight});
    double buttonsTop = l.box.maxY() - rows * buttonHeight;
    for (size_t i = 0; i < buttonCount; ++i) {
        auto at = static_cast<double>(i);
        l.buttons.push_back(l.sideBySide ? Rect{l.box.x() + kWidth / 2 * at, buttonsTop, kWidth / 2, buttonHeight}
                                         : Rect{l.box.x(), buttonsTop + buttonHeight * at, kWidth, buttonHeight});
    }
    return l;
}

AlertLayout AlertLayout::of(const AlertView& alert, Size screen) {
    return of(alert, screen, Keyboard::isVisible() ? std::optional(Keyboard::frame().y()) : std::nullopt);
}

std::optional<int64_t> AlertLayout::buttonAt(Point p) const {
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].contains(p)) return static_cast<int64_t>(i);
    return std::nullopt;
}

}  // namespace platform
