/*
 * Constructs the row cell, creating PVAAdRowCell's subviews once at construction.
 */
#include "community/PVAInterlocutionCell.h"

PVAInterlocutionCell::PVAInterlocutionCell(platform::TableViewCellStyle style, const std::string& reuseIdentifier)
    : PVAAdRowCell(style, reuseIdentifier) {
    createSubviews();
}
