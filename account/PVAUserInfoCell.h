#pragma once

#include <memory>
#include <string>

#include "kit/PBBaseCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// One row of the left menu: icon, centred title, disclosure arrow.
class PVAUserInfoCell : public PBBaseCell {
public:
    static constexpr const char* kIdentifier = "PVAUserInfoCell";

    PVAUserInfoCell();

    std::shared_ptr<platform::ImageView> mImageView;
    std::shared_ptr<platform::Label> mTitleLabel;
    std::shared_ptr<platform::ImageView> mArrowView;

    // The menu's width on this device.
    static double cellWidth();

    void layoutSubviews() override;
    std::string className() const override { return "PVAUserInfoCell"; }
};
