#pragma once

#include <memory>
#include <string>

#include "kit/PBBaseCell.h"
#include "platform/ui/Label.h"
#include "services/records/MessageInfo.h"

// A row of the message list: the time on a grey strip, then a white box with
// the title and the content, as high as the content needs.
class PVAMessageCell : public PBBaseCell {
public:
    static constexpr const char* kReuseIdentifier = "PVAMessageCell";

    PVAMessageCell(platform::TableViewCellStyle style, const std::string& reuseIdentifier);
    // A cell with its subviews, which go on the cell itself (after construction,
    // so that they know their superview).
    static std::shared_ptr<PVAMessageCell> initWithStyle(platform::TableViewCellStyle style,
                                                         const std::string& reuseIdentifier);

    std::shared_ptr<platform::Label> mTimeLabel;
    std::shared_ptr<platform::Label> mTitleLabel;
    std::shared_ptr<platform::View> mContentView;
    std::shared_ptr<platform::Label> mContentLabel;

    // Shows one message whose content is `contentHeight` points high.
    void showMessage(const MessageInfo& message, double contentHeight);

    std::string className() const override { return "PVAMessageCell"; }

private:
    void createSubviews();
};
