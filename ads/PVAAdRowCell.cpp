/*
 * A list row for one ad. createSubviews builds a picture, three labels and a grey strip in a row
 * 245 high; layoutSubviews places them by screen width. showAd fills the labels through the
 * PVAAdList readers and loads the picture from PVAAdImageURL with the list's size suffix.
 */
#include "ads/PVAAdRowCell.h"

#include <cinttypes>
#include <cstdio>

#include "ads/PVAAdImageURL.h"
#include "ads/PVAAdList.h"
#include "kit/PBUtils.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/TextAlignment.h"

using platform::Color;

namespace {

std::shared_ptr<platform::Label> rowLabel(double fontSize, Color color) {
    auto label = platform::Label::create();
    label->setTextAlignment(platform::TextAlignment::Left);
    label->setBackgroundColor(Color::clearColor());
    label->setFont(platform::Font::systemFontOfSize(fontSize));
    label->setTextColor(color);
    return label;
}

}  // namespace

void PVAAdRowCell::createSubviews() {
    double w = static_cast<double>(PBUtils::fetchScreenWidth());
    setFrame({0, 0, w, kRowHeight});
    mImageView_ = platform::ImageView::create();
    // Shows while no picture does.
    mImageView_->setBackgroundColor(Color::rgb(245, 192, 174));
    contentView()->addSubview(mImageView_);
    mTitleLabel_ = rowLabel(18, Color::blackColor());
    contentView()->addSubview(mTitleLabel_);
    mCountLabel_ = rowLabel(14, Color::rgb(145, 145, 145));
    contentView()->addSubview(mCountLabel_);
    mCategoryLabel_ = rowLabel(14, Color::rgb(106, 140, 175));
    contentView()->addSubview(mCategoryLabel_);
    // The strip fills the bottom 15 points, from 230 to the row height of 245.
    auto strip = platform::View::create({0, 230, w, 15});
    strip->setBackgroundColor(Color::rgb(238, 238, 238));
    contentView()->addSubview(strip);
    setNeedsLayout();
}

void PVAAdRowCell::layoutSubviews() {
    PBBaseCell::layoutSubviews();
    // Layout can run before createSubviews; nothing is placed until the views exist.
    if (!mImageView_) return;
    double w = static_cast<double>(PBUtils::fetchScreenWidth());
    // Example: a width of 375 makes the picture 355 wide with 10 on each side.
    mImageView_->setFrame({10, 60, w - 20, 160});
    mTitleLabel_->setFrame({10, 12, w - 30, 20});
    mCountLabel_->setFrame({10, 35, 100, 20});
    mCategoryLabel_->setFrame({150, 35, 120, 20});
}

void PVAAdRowCell::showAd(const platform::Json& ad) {
    // A row whose views were never built shows nothing.
    if (!mImageView_) return;
    mTitleLabel_->setText(PVAAdList::adName(ad));
    mCountLabel_->setText(countText(ad));
    // Always empty in this row.
    mCategoryLabel_->setText("");
    // Cleared first, which also drops a load still under way for the row's previous ad.
    mImageView_->setImage(nullptr);
    // The path is escaped. A missing path, or one PVAAdImageURL refuses, leaves only the
    // background colour.
    if (auto path = PVAAdList::adPath(ad))
        if (auto url = PVAAdImageURL(*path, "@!list-scal-img", true)) mImageView_->setImageWithURL(*url);
}

std::string PVAAdRowCell::countText(const platform::Json& ad) {
    int64_t clicks = 0;
    // An absent "Clicks" keeps 0; any value present goes through integerValue.
    if (const platform::Json* value = platform::member(ad, "Clicks")) clicks = platform::integerValue(*value);
    char buf[48];
    // PRId64 prints the full 64-bit value; at most 20 characters fit easily in 48.
    std::snprintf(buf, sizeof buf, "%" PRId64, clicks);
    return std::string(buf) + "次浏览";
}
