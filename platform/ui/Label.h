#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Font.h"
#include "platform/ui/TextAlignment.h"
#include "platform/ui/View.h"

namespace platform {

// A read-only text. Like the platform's label it ignores touches unless told
// otherwise, so a tap falls through to what lies under it.
class Label : public View {
public:
    explicit Label(Rect frame = {});
    static std::shared_ptr<Label> create(Rect frame = {}) { return std::make_shared<Label>(frame); }

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    const Font& font() const { return font_; }
    void setFont(Font font) { font_ = std::move(font); }
    Color textColor() const { return textColor_; }
    void setTextColor(Color c) { textColor_ = c; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { alignment_ = a; }
    // 0: as many lines as the text needs.
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int n) { numberOfLines_ = n < 0 ? 0 : n; }
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode m) { lineBreakMode_ = m; }

    // The lines as drawn in the current bounds, and their texts. With no
    // limit on lines, only those the bounds can show are laid out, from the
    // first (at least one), the last cut as the line break mode says.
    std::vector<TextLine> laidOutLines() const;
    std::vector<std::string> displayedLines() const;

    Size sizeThatFits(Size size) const override;
    std::string className() const override { return "Label"; }
    std::optional<std::string> displayedText() const override;

private:
    std::string text_;
    Font font_;
    Color textColor_ = Color::blackColor();
    TextAlignment alignment_ = TextAlignment::Left;
    int numberOfLines_ = 1;
    LineBreakMode lineBreakMode_ = LineBreakMode::TruncateTail;
};

}  // namespace platform
