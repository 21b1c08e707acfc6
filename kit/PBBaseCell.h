#pragma once

#include <string>

#include "platform/ui/TableViewCell.h"

// The base of the app's list cells.
class PBBaseCell : public platform::TableViewCell {
public:
    using platform::TableViewCell::TableViewCell;

    // Deliberately does not call the platform's version.
    void awakeFromNib() override;
    void setSelected(bool selected, bool animated) override;
};
