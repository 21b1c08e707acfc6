#include "platform/ui/Label.h"

#include <algorithm>

namespace platform {

Label::Label(Rect frame) : View(frame) { setUserInteractionEnabled(false); }

std::vector<TextLine> Label::laidOutLines() const {
    if (text_.empty()) return {};
    double width = bounds().width() > 0 ? bounds().width() : Font::kUnbounded;
    int maxLines = numberOfLines_;
    // With no limit, the lines the bounds show, from the first (at least
    // one), the last cut as the mode says.
    if (maxLines == 0) maxLines = std::max(1, font_.linesFitting(bounds().height()));
    return font_.layout(text_, width, lineBreakMode_, maxLines);
}

std::vector<std::string> Label::displayedLines() const { return textsOf(laidOutLines()); }

Size Label::sizeThatFits(Size size) const {
    // One line never wraps; more lines wrap in the width offered (0 meaning unbounded).
    double width = numberOfLines_ == 1 || size.width <= 0 ? Font::kUnbounded : size.width;
    Size s = font_.measure(text_, width, lineBreakMode_, numberOfLines_);
    return {std::ceil(s.width), std::ceil(s.height)};
}

std::optional<std::string> Label::displayedText() const {
    if (text_.empty()) return std::nullopt;
    return text_;
}

}  // namespace platform
