#pragma once

#include <memory>
#include <string>

#include "kit/PBBaseCell.h"
#include "platform/ui/Label.h"

// One bank card on the cash account: the card line, the caption "银行卡号",
// the card number and a bottom line; 100 points high.
class PVACashCell : public PBBaseCell {
public:
    static constexpr const char* kIdentifier = "PVACashCell";
    static constexpr double kHeight = 100;

    PVACashCell();

    std::shared_ptr<platform::Label> mBankLabel;
    std::shared_ptr<platform::Label> mCardLabel;

    void layoutSubviews() override;
    std::string className() const override { return "PVACashCell"; }
};
