/*
 * Builds the day's last row as a bill-centre cell with its identifier and 96-point height.
 */
#include "wallet/PVABillFooterCell.h"

PVABillFooterCell::PVABillFooterCell() : PVABillCenterCell(kIdentifier, kHeight, 48) {}
