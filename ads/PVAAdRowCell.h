#pragma once

#include <memory>
#include <string>

#include "kit/PBBaseCell.h"
#include "platform/core/Foundation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// A list row showing one ad: its name, its view count and its picture over a grey strip.
class PVAAdRowCell : public PBBaseCell {
public:
    static constexpr double kRowHeight = 245;

    using PBBaseCell::PBBaseCell;

    std::shared_ptr<platform::Label> mTitleLabel() const { return mTitleLabel_; }
    std::shared_ptr<platform::Label> mCountLabel() const { return mCountLabel_; }
    std::shared_ptr<platform::Label> mCategoryLabel() const { return mCategoryLabel_; }
    std::shared_ptr<platform::ImageView> mImageView() const { return mImageView_; }

    void layoutSubviews() override;

    // Fills the row from one ad of a list reply.
    void showAd(const platform::Json& ad);

    // The "%d次浏览" text of an ad's "Clicks": whole however large, 0 when there is no number.
    static std::string countText(const platform::Json& ad);

protected:
    // Builds the labels, picture and strip; layout waits until they exist.
    void createSubviews();

private:
    std::shared_ptr<platform::Label> mTitleLabel_;
    std::shared_ptr<platform::Label> mCountLabel_;
    std::shared_ptr<platform::Label> mCategoryLabel_;
    std::shared_ptr<platform::ImageView> mImageView_;
};
