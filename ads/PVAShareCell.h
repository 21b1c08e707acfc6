#pragma once

#include <memory>
#include <string>

#include "kit/PBBaseCell.h"
#include "platform/ImageView.h"
#include "platform/Label.h"

// A row of the share tab: the ad's name, its view count and its picture.
class PVAShareCell : public PBBaseCell {
public:
    static constexpr double kRowHeight = 245;
    static constexpr const char* kReuseIdentifier = "PVAShareCell";

    PVAShareCell(platform::TableViewCellStyle style, const std::string& reuseIdentifier);
    // The cell with its labels, picture and strip in place.
    static std::shared_ptr<PVAShareCell> initWithStyle(platform::TableViewCellStyle style,
                                                       const std::string& reuseIdentifier);

    std::shared_ptr<platform::Label> mTitleLabel() const { return mTitleLabel_; }
    std::shared_ptr<platform::Label> mCountLabel() const { return mCountLabel_; }
    std::shared_ptr<platform::Label> mCategoryLabel() const { return mCategoryLabel_; }
    std::shared_ptr<platform::ImageView> mImageView() const { return mImageView_; }

    void layoutSubviews() override;
    std::string className() const override { return "PVAShareCell"; }

private:
    // After construction, so the subviews know their superview.
    void createSubviews();

    std::shared_ptr<platform::Label> mTitleLabel_;
    std::shared_ptr<platform::Label> mCountLabel_;
    std::shared_ptr<platform::Label> mCategoryLabel_;
    std::shared_ptr<platform::ImageView> mImageView_;
};
