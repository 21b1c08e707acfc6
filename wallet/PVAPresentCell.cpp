/*
 * Constructs each gift-form row as a left-aligned input cell under its reuse identifier.
 */
#include "wallet/PVAPresentCell.h"

PVAPresentCell::PVAPresentCell() : PVAFormInputCell(kIdentifier, platform::TextAlignment::Left, 60) {}
