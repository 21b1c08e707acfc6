#include "account/PVAPasswordCell.h"

#include "kit/PBUtils.h"

PVAPasswordCell::PVAPasswordCell()
    : PBBaseCell(platform::TableViewCellStyle::Default, kIdentifier),
      mTitleLabel(platform::Label::create()),
      mTextField(platform::TextField::create()) {
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    setFrame({0, 0, static_cast<double>(PBUtils::fetchScreenWidth()), 44});
    mTitleLabel->setBackgroundColor(platform::Color::clearColor());
    mTitleLabel->setTextAlignment(platform::TextAlignment::Right);
    mTitleLabel->setFont(platform::Font::systemFontOfSize(14));
    mTitleLabel->setTextColor(platform::Color::blackColor());
    mTextField->setBackgroundColor(platform::Color::clearColor());
    mTextField->setFont(platform::Font::systemFontOfSize(14));
    contentView()->addSubview(mTitleLabel);
    contentView()->addSubview(mTextField);
    layoutSubviews();
}

void PVAPasswordCell::layoutSubviews() {
    PBBaseCell::layoutSubviews();
    const double width = static_cast<double>(PBUtils::fetchScreenWidth());
    mTitleLabel->setFrame({10, 12, 70, 20});
    mTextField->setFrame({80, 12, width - 100, 20});
}
