#pragma once

#include <memory>
#include <string>

#include "kit/PBBaseCell.h"
#include "platform/ui/Label.h"

// One withdrawal record: its kind and amount on the left of a divider, the
// bank line, the masked card number and the time on the right; 80 points high.
class PVACashListCell : public PBBaseCell {
public:
    static constexpr const char* kIdentifier = "PVACashListCell";
    static constexpr double kHeight = 80;

    PVACashListCell();

    std::shared_ptr<platform::Label> mTypeLabel;
    std::shared_ptr<platform::Label> mAmountLabel;
    std::shared_ptr<platform::Label> mBankLabel;
    std::shared_ptr<platform::Label> mCardLabel;
    std::shared_ptr<platform::Label> mTimeLabel;

    void layoutSubviews() override;
    std::string className() const override { return "PVACashListCell"; }

private:
    std::shared_ptr<platform::View> divider_;
    std::shared_ptr<platform::View> bottomLine_;
};
