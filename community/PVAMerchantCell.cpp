/*
 * Builds a shop row with fixed sample content. The constructor creates labels through
 * PVAShopPieces::makeLabel, along with a red image view, a divider line and a bottom band, then
 * calls layoutSubviews to give the labels and the image their frames. layoutSubviews places them
 * against the screen width, so the right-hand labels keep a 15-point right margin at any width.
 */
#include "community/PVAMerchantCell.h"

#include "community/PVAShopPieces.h"
#include "kit/PBUtils.h"
#include "platform/graphics/Color.h"
#include "platform/ui/TextAlignment.h"

using platform::Color;

namespace {

const Color kMerchantGrey = Color::rgb(185, 185, 185);

}  // namespace

PVAMerchantCell::PVAMerchantCell(platform::TableViewCellStyle style, const std::string& reuseIdentifier)
    : PBBaseCell(style, reuseIdentifier) {
    const double w = static_cast<double>(PBUtils::fetchScreenWidth());
    const auto left = platform::TextAlignment::Left;
    const auto right = platform::TextAlignment::Right;
    // The labels start with empty frames; layoutSubviews sets them.
    mNameLabel = PVAShopPieces::makeLabel({}, left, 17, Color::blackColor(), "某某火锅店");
    contentView()->addSubview(mNameLabel);
    mScoreLabel = PVAShopPieces::makeLabel({}, left, 15, Color::rgb(255, 106, 0), "4.1分");
    contentView()->addSubview(mScoreLabel);
    mCountLabel = PVAShopPieces::makeLabel({}, left, 15, kMerchantGrey, "30人评价");
    contentView()->addSubview(mCountLabel);
    // A district, two blanks, then the distance.
    mDistanceLabel = PVAShopPieces::makeLabel({}, right, 15, kMerchantGrey, "某地  <500m");
    contentView()->addSubview(mDistanceLabel);
    auto line = platform::View::create({0, 58, w, 1});
    line->setBackgroundColor(Color::rgb(229, 229, 229));
    contentView()->addSubview(line);
    mImageView = platform::ImageView::create();
    mImageView->setBackgroundColor(Color::rgb(255, 0, 0));
    contentView()->addSubview(mImageView);
    mTitleLabel = PVAShopPieces::makeLabel({}, left, 17, Color::blackColor(), "10人优惠券！可叠加使用！");
    contentView()->addSubview(mTitleLabel);
    mPriceLabel = PVAShopPieces::makeLabel({}, left, 20, Color::rgb(255, 107, 156), "￥10.0");
    contentView()->addSubview(mPriceLabel);
    mSalesLabel = PVAShopPieces::makeLabel({}, right, 17, kMerchantGrey, "已售 27");
    contentView()->addSubview(mSalesLabel);
    // The band fills the row's last 10 points and so parts one row from the next.
    auto band = platform::View::create({0, 155, w, 10});
    band->setBackgroundColor(Color::rgb(238, 238, 238));
    contentView()->addSubview(band);
    // Called qualified, so this class's layout runs even if a subclass overrides it, since the
    // frames above were left empty.
    PVAMerchantCell::layoutSubviews();
}

void PVAMerchantCell::layoutSubviews() {
    PBBaseCell::layoutSubviews();
    const double w = static_cast<double>(PBUtils::fetchScreenWidth());
    mNameLabel->setFrame({15, 10, 250, 20});
    mScoreLabel->setFrame({15, 35, 45, 20});
    mCountLabel->setFrame({60, 35, 100, 20});
    // Right-aligned labels end 15 points from the edge: on a 375-point screen x is 240 and the
    // label ends at 360.
    mDistanceLabel->setFrame({w - 135, 35, 120, 20});
    mImageView->setFrame({15, 70, 96, 72});
    // The title starts to the right of the image, which ends at 111, and it also stops 15 points
    // from the edge.
    mTitleLabel->setFrame({120, 75, w - 135, 20});
    mPriceLabel->setFrame({120, 125, 120, 20});
    mSalesLabel->setFrame({w - 135, 125, 120, 20});
}
