/*
 * Builds one left-menu row: an icon, a centred white title and an arrow, all placed against a
 * width chosen from the device name. Layout runs once from the constructor and again on each
 * layout pass.
 */
#include "account/PVAUserInfoCell.h"

#include "kit/PBUtils.h"
#include "platform/graphics/Image.h"

PVAUserInfoCell::PVAUserInfoCell()
    : PBBaseCell(platform::TableViewCellStyle::Default, kIdentifier),
      mImageView(platform::ImageView::create()),
      mTitleLabel(platform::Label::create()),
      mArrowView(platform::ImageView::create()) {
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    setFrame({0, 0, cellWidth(), 40});
    setBackgroundColor(platform::Color::clearColor());
    mTitleLabel->setBackgroundColor(platform::Color::clearColor());
    mTitleLabel->setTextAlignment(platform::TextAlignment::Center);
    mTitleLabel->setFont(platform::Font::systemFontOfSize(17));
    mTitleLabel->setTextColor(platform::Color::whiteColor());
    mArrowView->setImage(platform::Image::named("下一级.png"));
    contentView()->addSubview(mImageView);
    contentView()->addSubview(mTitleLabel);
    contentView()->addSubview(mArrowView);
    // Lays the subviews out now, because the frame was set just above with the same width.
    layoutSubviews();
}

// A device name that matches neither string falls back to the narrowest width, 261.
double PVAUserInfoCell::cellWidth() {
    const std::string device = PBUtils::fetchDeviceName();
    if (device == "iPhone6+") return 336;
    if (device == "iPhone6") return 306;
    return 261;
}

void PVAUserInfoCell::layoutSubviews() {
    PBBaseCell::layoutSubviews();
    const double width = cellWidth();
    mImageView->setFrame({32, 11, 18, 18});
    // For example, a 306-wide menu puts the title at x 103 and the arrow at x 258.
    mTitleLabel->setFrame({(width - 100) / 2, 10, 100, 20});
    mArrowView->setFrame({width - 48, 16, 8, 12});
}
