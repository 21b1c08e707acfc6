/*
 * Base list cell: nib wake-up does nothing; selection goes to the platform.
 */
#include "kit/PBBaseCell.h"

void PBBaseCell::awakeFromNib() {}

void PBBaseCell::setSelected(bool selected, bool animated) { platform::TableViewCell::setSelected(selected, animated); }
