#pragma once

#include <string>

#include "wallet/PVABillCenterCell.h"

// The last statement row of a day: as PVABillCenterCell, but 96 points high,
// with the line below its ring running to the bottom of the cell.
class PVABillFooterCell : public PVABillCenterCell {
public:
    static constexpr const char* kIdentifier = "PVABillFooterCell";
    static constexpr double kHeight = 96;

    PVABillFooterCell();

    std::string className() const override { return "PVABillFooterCell"; }
};
