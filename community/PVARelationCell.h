#pragma once

#include <memory>
#include <string>

#include "kit/PBBaseCell.h"
#include "platform/core/Foundation.h"
#include "platform/ui/Label.h"

// A row of the relation centre: the member's name, mobile number and the
// commission in P币 the member has brought.
class PVARelationCell : public PBBaseCell {
public:
    static constexpr const char* kReuseIdentifier = "PVARelationCell";
    static constexpr double kRowHeight = 40;

    PVARelationCell(platform::TableViewCellStyle style, const std::string& reuseIdentifier);

    std::shared_ptr<platform::Label> mNameLabel;
    std::shared_ptr<platform::Label> mMobileLabel;
    std::shared_ptr<platform::Label> mCoinLabel;

    // Fills the labels from one member record; what is missing, null or not
    // a record leaves its label empty.
    void showMember(const platform::Json& member);

    void layoutSubviews() override;
    std::string className() const override { return "PVARelationCell"; }
};
