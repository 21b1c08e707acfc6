#pragma once

#include <memory>
#include <string>

#include "ads/PVAAdRowCell.h"

// A row of the share tab: the ad's name, its view count and its picture.
class PVAShareCell : public PVAAdRowCell {
public:
    static constexpr const char* kReuseIdentifier = "PVAShareCell";

    PVAShareCell(platform::TableViewCellStyle style, const std::string& reuseIdentifier);
    // The cell with its labels, picture and strip in place.
    static std::shared_ptr<PVAShareCell> initWithStyle(platform::TableViewCellStyle style,
                                                       const std::string& reuseIdentifier);

    std::string className() const override { return "PVAShareCell"; }
};
