/*
 * Sets up the change-password row as a right-aligned form input cell.
 */
#include "account/PVAPasswordCell.h"

PVAPasswordCell::PVAPasswordCell() : PVAFormInputCell(kIdentifier, platform::TextAlignment::Right, 70) {}
