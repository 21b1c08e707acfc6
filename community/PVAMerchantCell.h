#pragma once

#include <memory>
#include <string>

#include "kit/PBBaseCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// A merchants row: one sample merchant with its score and distance, and one
// sample deal with its price and sales.
class PVAMerchantCell : public PBBaseCell {
public:
    static constexpr const char* kReuseIdentifier = "PVAMerchantCell";
    static constexpr double kRowHeight = 165;

    PVAMerchantCell(platform::TableViewCellStyle style, const std::string& reuseIdentifier);

    std::shared_ptr<platform::Label> mNameLabel;
    std::shared_ptr<platform::Label> mScoreLabel;
    std::shared_ptr<platform::Label> mCountLabel;
    std::shared_ptr<platform::Label> mDistanceLabel;
    std::shared_ptr<platform::ImageView> mImageView;
    std::shared_ptr<platform::Label> mTitleLabel;
    std::shared_ptr<platform::Label> mPriceLabel;
    std::shared_ptr<platform::Label> mSalesLabel;

    void layoutSubviews() override;

    std::string className() const override { return "PVAMerchantCell"; }
};
