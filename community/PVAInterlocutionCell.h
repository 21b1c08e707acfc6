#pragma once

#include <memory>
#include <string>

#include "ads/PVAAdRowCell.h"

// A row of the question-and-answer list: the ad's name, its view count and its picture.
class PVAInterlocutionCell : public PVAAdRowCell {
public:
    static constexpr const char* kReuseIdentifier = "PVAInterlocutionCell";

    PVAInterlocutionCell(platform::TableViewCellStyle style, const std::string& reuseIdentifier);
    static std::shared_ptr<PVAInterlocutionCell> initWithStyle(platform::TableViewCellStyle style,
                                                               const std::string& reuseIdentifier) {
        return std::make_shared<PVAInterlocutionCell>(style, reuseIdentifier);
    }

    std::string className() const override { return "PVAInterlocutionCell"; }
};
