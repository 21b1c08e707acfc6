/*
 * Builds the row for one withdrawal record. The constructor makes five bold labels and two thin
 * grey lines and adds them all to the content view. layoutSubviews then places them at fixed
 * offsets: the kind and amount sit in an 80-point column left of the divider, and the bank, card
 * and time lines are measured back from the screen's right edge.
 */
#include "wallet/PVACashListCell.h"

#include "kit/PBUtils.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/TextAlignment.h"

using platform::Color;
using platform::Font;
using platform::TextAlignment;

namespace {

// The row's labels differ only in size, colour and alignment; the font is always bold.
std::shared_ptr<platform::Label> cashListLabel(double fontSize, Color color, TextAlignment alignment) {
    auto label = platform::Label::create();
    label->setFont(Font::boldSystemFontOfSize(fontSize));
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    return label;
}

std::shared_ptr<platform::View> cashListLine() {
    auto line = platform::View::create();
    line->setBackgroundColor(Color::rgb(239, 239, 240));
    return line;
}

}  // namespace

PVACashListCell::PVACashListCell()
    : PBBaseCell(platform::TableViewCellStyle::Default, kIdentifier),
      mTypeLabel(cashListLabel(16, Color::rgb(255, 136, 7), TextAlignment::Center)),
      mAmountLabel(cashListLabel(20, Color::rgb(255, 136, 7), TextAlignment::Center)),
      mBankLabel(cashListLabel(15, Color::blackColor(), TextAlignment::Right)),
      mCardLabel(cashListLabel(14, Color::lightGrayColor(), TextAlignment::Right)),
      mTimeLabel(cashListLabel(14, Color::lightGrayColor(), TextAlignment::Right)),
      divider_(cashListLine()),
      bottomLine_(cashListLine()) {
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    // A masked number is longer than its label: the last digits, which tell
    // the cards apart, stay in view and the stars give way.
    mCardLabel->setLineBreakMode(platform::LineBreakMode::TruncateMiddle);
    for (const auto& view : std::initializer_list<std::shared_ptr<platform::View>>{
             mTypeLabel, mAmountLabel, divider_, mBankLabel, mCardLabel, mTimeLabel, bottomLine_})
        contentView()->addSubview(view);
}

void PVACashListCell::layoutSubviews() {
    PBBaseCell::layoutSubviews();
    // Widths come from the screen, not the cell, so the right-hand column assumes the cell spans
    // the full screen; e.g. on a 375-point screen the bank label runs from 145 to 375.
    const double w = PBUtils::fetchScreenWidth();
    mTypeLabel->setFrame({0, 10, 80, 20});
    mAmountLabel->setFrame({0, 42, 80, 20});
    divider_->setFrame({80, 10, 1, 60});
    mBankLabel->setFrame({w - 230, 10, 230, 20});
    mCardLabel->setFrame({w - 160, 35, 150, 20});
    mTimeLabel->setFrame({w - 240, 55, 230, 20});
    // The 1-point line at y 79 fills the last point of the 80-point row (kHeight).
    bottomLine_->setFrame({0, 79, w, 1});
}
