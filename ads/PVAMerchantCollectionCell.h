#pragma once

#include <any>
#include <memory>
#include <string>

#include "kit/PBCollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// A tile of the home waterfall: the ad's picture over its name.
class PVAMerchantCollectionCell : public PBCollectionViewCell {
public:
    static constexpr double kRowHeight = 160;

    explicit PVAMerchantCollectionCell(platform::Rect frame = {});
    static std::shared_ptr<PVAMerchantCollectionCell> initWithFrame(platform::Rect frame);

    std::shared_ptr<platform::ImageView> mImageView() const { return mImageView_; }
    std::shared_ptr<platform::Label> mNameLabel() const { return mNameLabel_; }

    void layoutSubviews() override;
    // Every tile is as high, whatever it shows.
    static double rowHeightForObject(const std::any& object, double columnWidth);

    std::string className() const override { return "PVAMerchantCollectionCell"; }

private:
    // Subviews join the tile once it is owned: a view cannot be a superview
    // while it is still being constructed.
    void attachSubviews();

    std::shared_ptr<platform::ImageView> mImageView_;
    std::shared_ptr<platform::Label> mNameLabel_;
};
