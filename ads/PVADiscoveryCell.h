#pragma once

#include <memory>
#include <string>

#include "kit/PBBaseCell.h"
#include "platform/ImageView.h"
#include "platform/Label.h"

// A row of the discovery list: the ad's name, its view count and its picture.
class PVADiscoveryCell : public PBBaseCell {
public:
    static constexpr double kRowHeight = 245;
    static constexpr const char* kReuseIdentifier = "PVADiscoveryCell";

    PVADiscoveryCell(platform::TableViewCellStyle style, const std::string& reuseIdentifier);
    static std::shared_ptr<PVADiscoveryCell> initWithStyle(platform::TableViewCellStyle style,
                                                           const std::string& reuseIdentifier) {
        return std::make_shared<PVADiscoveryCell>(style, reuseIdentifier);
    }

    std::shared_ptr<platform::Label> mTitleLabel() const { return mTitleLabel_; }
    std::shared_ptr<platform::Label> mCountLabel() const { return mCountLabel_; }
    std::shared_ptr<platform::Label> mCategoryLabel() const { return mCategoryLabel_; }
    std::shared_ptr<platform::ImageView> mImageView() const { return mImageView_; }

    void layoutSubviews() override;
    std::string className() const override { return "PVADiscoveryCell"; }

private:
    std::shared_ptr<platform::Label> mTitleLabel_;
    std::shared_ptr<platform::Label> mCountLabel_;
    std::shared_ptr<platform::Label> mCategoryLabel_;
    std::shared_ptr<platform::ImageView> mImageView_;
};
