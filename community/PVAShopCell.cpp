/*
 * Builds the shop row's fixed sample content: square placeholders for the item, coin and location,
 * a name label, price and distance labels with sample text, and two grey captions. The constructor
 * creates the member views with empty frames, and layoutSubviews gives them positions measured
 * from the screen width. The captions are the exception and get their frames at creation.
 */
#include "community/PVAShopCell.h"

#include "community/PVAShopPieces.h"
#include "kit/PBUtils.h"
#include "platform/graphics/Color.h"
#include "platform/ui/TextAlignment.h"

using platform::Color;

namespace {

const Color kShopGrey = Color::rgb(185, 185, 185);

std::shared_ptr<platform::ImageView> shopImageView(Color color) {
    auto imageView = platform::ImageView::create();
    imageView->setBackgroundColor(color);
    return imageView;
}

}  // namespace

PVAShopCell::PVAShopCell(platform::TableViewCellStyle style, const std::string& reuseIdentifier)
    : PBBaseCell(style, reuseIdentifier) {
    const double w = static_cast<double>(PBUtils::fetchScreenWidth());
    // The cell is made screen-wide and kRowHeight high before its subviews are placed.
    setFrame({0, 0, w, kRowHeight});
    mImageView = shopImageView(Color::rgb(255, 0, 0));
    mImageView->setBorderWidth(0.5);
    mImageView->setBorderColor(Color::rgb(230, 230, 230));
    contentView()->addSubview(mImageView);
    // Created with an empty frame; layoutSubviews places it.
    mNameLabel = PVAShopPieces::makeLabel({}, platform::TextAlignment::Left, 15, Color::blackColor(), "你好！商家");
    contentView()->addSubview(mNameLabel);
    mCoinImageView = shopImageView(Color::rgb(255, 0, 0));
    contentView()->addSubview(mCoinImageView);
    mLocImageView = shopImageView(Color::rgb(0, 0, 255));
    contentView()->addSubview(mLocImageView);
    // The two captions are placed once; nothing refers to them again.
    auto distanceCaption =
        PVAShopPieces::makeLabel({w - 110, 39, 100, 20}, platform::TextAlignment::Right, 14, kShopGrey, "距兑换点");
    contentView()->addSubview(distanceCaption);
    auto priceCaption =
        PVAShopPieces::makeLabel({80, 56, 100, 20}, platform::TextAlignment::Left, 14, kShopGrey, "所需P币");
    contentView()->addSubview(priceCaption);
    mCoinLabel = PVAShopPieces::makeLabel({}, platform::TextAlignment::Left, 20, Color::rgb(212, 20, 0), "3600");
    contentView()->addSubview(mCoinLabel);
    mLocLabel = PVAShopPieces::makeLabel({}, platform::TextAlignment::Right, 14, kShopGrey, "120.80km");
    contentView()->addSubview(mLocLabel);
    // Called once here so the frames are set before the table first shows the cell; the qualified
    // call names this class's version directly.
    PVAShopCell::layoutSubviews();
}

void PVAShopCell::layoutSubviews() {
    PBBaseCell::layoutSubviews();
    const double w = static_cast<double>(PBUtils::fetchScreenWidth());
    mImageView->setFrame({10, 10, 60, 60});
    // The name label leaves 80 points on the left and 50 on the right: on a 375-wide screen, it is
    // 245 wide.
    mNameLabel->setFrame({80, 20, w - 130, 20});
    mCoinImageView->setFrame({80, 38, 16, 14});
    mLocImageView->setFrame({101, 38, 16, 14});
    mCoinLabel->setFrame({120, 56, 100, 20});
    // The distance value lines up under its caption at x w − 110, one line lower at y 56, and is
    // right-aligned like the caption.
    mLocLabel->setFrame({w - 110, 56, 100, 20});
}
