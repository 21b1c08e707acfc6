/*
 * Sets up the login form row as a left-aligned form input cell.
 */
#include "account/PVALoginCell.h"

PVALoginCell::PVALoginCell() : PVAFormInputCell(kIdentifier, platform::TextAlignment::Left, 50) {}
