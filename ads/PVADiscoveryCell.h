#pragma once

#include <memory>
#include <string>

#include "ads/PVAAdRowCell.h"

// A row of the discovery list: the ad's name, its view count and its picture.
class PVADiscoveryCell : public PVAAdRowCell {
public:
    static constexpr const char* kReuseIdentifier = "PVADiscoveryCell";

    PVADiscoveryCell(platform::TableViewCellStyle style, const std::string& reuseIdentifier);
    static std::shared_ptr<PVADiscoveryCell> initWithStyle(platform::TableViewCellStyle style,
                                                           const std::string& reuseIdentifier) {
        return std::make_shared<PVADiscoveryCell>(style, reuseIdentifier);
    }

    std::string className() const override { return "PVADiscoveryCell"; }
};
