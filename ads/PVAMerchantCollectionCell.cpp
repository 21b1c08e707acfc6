/*
 * Lays out a waterfall tile. The constructor makes the picture and name views, attachSubviews adds
 * them once the tile is shared-owned, and layoutSubviews sizes them to the tile's bounds.
 */
#include "ads/PVAMerchantCollectionCell.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/TextAlignment.h"

PVAMerchantCollectionCell::PVAMerchantCollectionCell(platform::Rect frame) : PBCollectionViewCell(frame) {
    setBackgroundColor(platform::Color::clearColor());
    mImageView_ = platform::ImageView::create();
    // Shows until the picture arrives, or when there is none.
    mImageView_->setBackgroundColor(platform::Color::rgb(245, 192, 174));
    mNameLabel_ = platform::Label::create();
    mNameLabel_->setBackgroundColor(platform::Color::clearColor());
    mNameLabel_->setTextAlignment(platform::TextAlignment::Left);
    mNameLabel_->setFont(platform::Font::systemFontOfSize(13));
    mNameLabel_->setTextColor(platform::Color::blackColor());
}

std::shared_ptr<PVAMerchantCollectionCell> PVAMerchantCollectionCell::initWithFrame(platform::Rect frame) {
    auto cell = std::make_shared<PVAMerchantCollectionCell>(frame);
    cell->attachSubviews();
    return cell;
}

void PVAMerchantCollectionCell::attachSubviews() {
    // Skips a tile not owned by a shared_ptr and any repeat call, so layoutSubviews may call it on
    // every pass.
    if (weak_from_this().expired() || mImageView_->superview()) return;
    addSubview(mImageView_);
    addSubview(mNameLabel_);
}

void PVAMerchantCollectionCell::layoutSubviews() {
    PBCollectionViewCell::layoutSubviews();
    attachSubviews();
    double w = bounds().width();
    double h = bounds().height();
    // A 160-high tile gives a 130-high picture and the name from 135 to 155, five points clear on
    // each side.
    mImageView_->setFrame({0, 0, w, h - 30});
    mNameLabel_->setFrame({0, h - 25, w, 20});
}

double PVAMerchantCollectionCell::rowHeightForObject(const std::any&, double) { return kRowHeight; }
