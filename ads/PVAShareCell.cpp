/*
 * Builds share-tab rows: the constructor only forwards to the ad-row base, and initWithStyle adds
 * the subviews once the cell is shared-owned.
 */
#include "ads/PVAShareCell.h"

PVAShareCell::PVAShareCell(platform::TableViewCellStyle style, const std::string& reuseIdentifier)
    : PVAAdRowCell(style, reuseIdentifier) {}

std::shared_ptr<PVAShareCell> PVAShareCell::initWithStyle(platform::TableViewCellStyle style,
                                                          const std::string& reuseIdentifier) {
    // After construction, so the subviews know their superview.
    auto cell = std::make_shared<PVAShareCell>(style, reuseIdentifier);
    cell->createSubviews();
    return cell;
}
