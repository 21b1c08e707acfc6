#pragma once

#include <memory>
#include <string>

#include "kit/PBBaseCell.h"
#include "platform/Label.h"
#include "platform/TextField.h"

// One input row of the login screen: a caption and its field.
class PVALoginCell : public PBBaseCell {
public:
    static constexpr const char* kIdentifier = "PVALoginCell";

    PVALoginCell();

    std::shared_ptr<platform::Label> mTitleLabel;
    std::shared_ptr<platform::TextField> mTextField;

    void layoutSubviews() override;
    std::string className() const override { return "PVALoginCell"; }
};
