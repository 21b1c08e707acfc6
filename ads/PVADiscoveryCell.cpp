#include "ads/PVADiscoveryCell.h"

#include "kit/PBUtils.h"
#include "platform/Color.h"
#include "platform/Font.h"
#include "platform/TextAlignment.h"

using platform::Color;

namespace {

std::shared_ptr<platform::Label> makeLabel(double fontSize, Color color) {
    auto label = platform::Label::create();
    label->setTextAlignment(platform::TextAlignment::Left);
    label->setBackgroundColor(Color::clearColor());
    label->setFont(platform::Font::systemFontOfSize(fontSize));
    label->setTextColor(color);
    return label;
}

}  // namespace

PVADiscoveryCell::PVADiscoveryCell(platform::TableViewCellStyle style, const std::string& reuseIdentifier)
    : PBBaseCell(style, reuseIdentifier) {
    double w = PBUtils::fetchScreenWidth();
    setFrame({0, 0, w, kRowHeight});
    mImageView_ = platform::ImageView::create();
    // Shows while no picture does.
    mImageView_->setBackgroundColor(Color::rgb(245, 192, 174));
    contentView()->addSubview(mImageView_);
    mTitleLabel_ = makeLabel(18, Color::blackColor());
    contentView()->addSubview(mTitleLabel_);
    mCountLabel_ = makeLabel(14, Color::rgb(145, 145, 145));
    contentView()->addSubview(mCountLabel_);
    mCategoryLabel_ = makeLabel(14, Color::rgb(106, 140, 175));
    contentView()->addSubview(mCategoryLabel_);
    auto strip = platform::View::create({0, 230, w, 15});
    strip->setBackgroundColor(Color::rgb(238, 238, 238));
    contentView()->addSubview(strip);
    setNeedsLayout();
}

void PVADiscoveryCell::layoutSubviews() {
    PBBaseCell::layoutSubviews();
    double w = PBUtils::fetchScreenWidth();
    mImageView_->setFrame({10, 60, w - 20, 160});
    mTitleLabel_->setFrame({10, 12, w - 30, 20});
    mCountLabel_->setFrame({10, 35, 100, 20});
    mCategoryLabel_->setFrame({150, 35, 120, 20});
}
