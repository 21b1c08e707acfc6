#pragma once

#include <memory>
#include <string>

#include "kit/PBBaseCell.h"
#include "platform/ui/Label.h"

// A statement row on the bill centre's timeline: the time on the left, the
// line and its ring at x 100, the title and the change line on the right;
// 66 points high. The day's last row is a PVABillFooterCell, whose lower line
// runs down its taller cell.
class PVABillCenterCell : public PBBaseCell {
public:
    static constexpr const char* kIdentifier = "PVABillCenterCell";
    static constexpr double kHeight = 66;

    PVABillCenterCell();

    std::shared_ptr<platform::Label> mTimeLabel;
    std::shared_ptr<platform::Label> mTitleLabel;
    std::shared_ptr<platform::Label> mContentLabel;

    void layoutSubviews() override;
    std::string className() const override { return "PVABillCenterCell"; }

protected:
    // A row `height` points high under `identifier`, whose line below the ring is `lowerLine` long.
    PVABillCenterCell(const char* identifier, double height, double lowerLine);
};
