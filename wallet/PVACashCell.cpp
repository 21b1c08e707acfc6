/*
 * Lays out one bank-card row: a bold card line at the top, a fixed caption at y 45, a bold card
 * number at y 70 and a grey one-point rule at y 99, closing the 100-point row. The constructor
 * builds the views once with sample text. layoutSubviews then sets the two value labels' frames
 * from the screen width on every layout, while the caption and the rule keep the fixed frames
 * given at construction.
 */
#include "wallet/PVACashCell.h"

#include "kit/PBUtils.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/TextAlignment.h"

namespace {

// Gives the three texts of the row their black, left-aligned style; only the font differs.
std::shared_ptr<platform::Label> cashCellLabel(platform::Font font) {
    auto label = platform::Label::create();
    label->setFont(std::move(font));
    label->setTextColor(platform::Color::blackColor());
    label->setTextAlignment(platform::TextAlignment::Left);
    return label;
}

}  // namespace

PVACashCell::PVACashCell()
    : PBBaseCell(platform::TableViewCellStyle::Default, kIdentifier),
      mBankLabel(cashCellLabel(platform::Font::boldSystemFontOfSize(14))),
      mCardLabel(cashCellLabel(platform::Font::boldSystemFontOfSize(14))) {
    const double width = PBUtils::fetchScreenWidth();
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    setAccessoryType(platform::TableViewCellAccessoryType::DisclosureIndicator);

    // Sample texts until the table fills the row.
    mBankLabel->setText("中国建设银行（示例支行）（户名：示例）");
    contentView()->addSubview(mBankLabel);

    auto caption = cashCellLabel(platform::Font::systemFontOfSize(14));
    caption->setFrame({15, 45, 100, 20});
    caption->setText("银行卡号");
    contentView()->addSubview(caption);

    mCardLabel->setText("622700000000000000000");
    contentView()->addSubview(mCardLabel);

    // The rule spans the screen width read at construction, not at layout.
    auto line = platform::View::create({0, 99, width, 1});
    line->setBackgroundColor(platform::Color::rgb(239, 239, 240));
    contentView()->addSubview(line);
}

void PVACashCell::layoutSubviews() {
    PBBaseCell::layoutSubviews();
    const double width = PBUtils::fetchScreenWidth();
    mBankLabel->setFrame({15, 20, width - 30, 20});
    // The card number is 50 points narrower than the bank line, from the same left edge.
    mCardLabel->setFrame({15, 70, width - 80, 20});
}
