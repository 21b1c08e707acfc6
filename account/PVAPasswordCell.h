#pragma once

#include <memory>
#include <string>

#include "kit/PBBaseCell.h"
#include "platform/Label.h"
#include "platform/TextField.h"

// One input row of the change-password screen: a caption and a secure field.
class PVAPasswordCell : public PBBaseCell {
public:
    static constexpr const char* kIdentifier = "PVAPasswordCell";

    PVAPasswordCell();

    std::shared_ptr<platform::Label> mTitleLabel;
    std::shared_ptr<platform::TextField> mTextField;

    void layoutSubviews() override;
    std::string className() const override { return "PVAPasswordCell"; }
};
