/*
 * Constructs a discovery row and builds its subviews once, at construction.
 */
#include "ads/PVADiscoveryCell.h"

PVADiscoveryCell::PVADiscoveryCell(platform::TableViewCellStyle style, const std::string& reuseIdentifier)
    : PVAAdRowCell(style, reuseIdentifier) {
    createSubviews();
}
