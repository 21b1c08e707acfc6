/*
 * Builds a relation-centre row: three bold 15-point labels side by side over a grey 1-point line
 * at the bottom of the 40-point row. The labels are made in the initializer list and added in the
 * constructor. layoutSubviews gives them their positions, and showMember fills them from a
 * record's Name, Phone and clickintegrals fields.
 */
#include "community/PVARelationCell.h"

#include "kit/PBUtils.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/TextAlignment.h"

using platform::Color;

namespace {

std::shared_ptr<platform::Label> memberLabel() {
    auto label = platform::Label::create();
    label->setBackgroundColor(Color::clearColor());
    label->setTextAlignment(platform::TextAlignment::Left);
    label->setFont(platform::Font::boldSystemFontOfSize(15));
    label->setTextColor(Color::blackColor());
    return label;
}

}  // namespace

PVARelationCell::PVARelationCell(platform::TableViewCellStyle style, const std::string& reuseIdentifier)
    : PBBaseCell(style, reuseIdentifier),
      mNameLabel(memberLabel()),
      mMobileLabel(memberLabel()),
      mCoinLabel(memberLabel()) {
    const double w = static_cast<double>(PBUtils::fetchScreenWidth());
    setFrame({0, 0, w, kRowHeight});
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    contentView()->addSubview(mNameLabel);
    contentView()->addSubview(mMobileLabel);
    contentView()->addSubview(mCoinLabel);
    // At y 39 and 1 point high, the line fills the last point of the 40-point row.
    auto line = platform::View::create({0, 39, w, 1});
    line->setBackgroundColor(Color::rgb(238, 238, 238));
    contentView()->addSubview(line);
    // The label frames come from layoutSubviews, not from the constructor.
    setNeedsLayout();
}

void PVARelationCell::layoutSubviews() {
    PBBaseCell::layoutSubviews();
    // The columns are fixed at x 10 to 90, 90 to 180 and 190 to 310, whatever the screen width.
    mNameLabel->setFrame({10, 10, 80, 20});
    mMobileLabel->setFrame({90, 10, 90, 20});
    mCoinLabel->setFrame({190, 10, 120, 20});
}

void PVARelationCell::showMember(const platform::Json& member) {
    // A missing field becomes an empty string.
    mNameLabel->setText(platform::memberText(member, "Name").value_or(""));
    mMobileLabel->setText(platform::memberText(member, "Phone").value_or(""));
    // A null or missing commission shows nothing after the caption, never "(null)".
    mCoinLabel->setText("P币提成:" + platform::memberText(member, "clickintegrals").value_or(""));
}
