/*
 * Builds the bill row's labels and timeline images once in the constructor and positions the
 * labels in layoutSubviews against the current screen width. The public constructor fixes the
 * identifier, the 66-point height and an 18-point lower line; the protected one lets a subclass
 * change all three. The ring and upper line stay at fixed spots while only the lower line's length
 * varies.
 */
#include "wallet/PVABillCenterCell.h"

#include "kit/PBUtils.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextAlignment.h"

namespace {

// A transparent label with its font, colour, alignment and text; it is created without a frame
// because layoutSubviews sets one.
std::shared_ptr<platform::Label> billLabel(platform::Font font, platform::Color color,
                                           platform::TextAlignment alignment, const std::string& text) {
    auto label = platform::Label::create();
    label->setBackgroundColor(platform::Color::clearColor());
    label->setFont(std::move(font));
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    label->setText(text);
    return label;
}

// An image view of a named image at a fixed frame.
std::shared_ptr<platform::ImageView> billImage(platform::Rect frame, const char* name) {
    auto image = platform::ImageView::create(frame);
    image->setImage(platform::Image::named(name));
    return image;
}

}  // namespace

// With 18, the lower line runs from y 48 to 66, exactly the rest of the 66-point row.
PVABillCenterCell::PVABillCenterCell() : PVABillCenterCell(kIdentifier, kHeight, 18) {}

// The labels begin with sample texts.
PVABillCenterCell::PVABillCenterCell(const char* identifier, double height, double lowerLine)
    : PBBaseCell(platform::TableViewCellStyle::Default, identifier),
      mTimeLabel(billLabel(platform::Font::systemFontOfSize(15), platform::Color::rgb(85, 85, 85),
                           platform::TextAlignment::Right, "22点32")),
      mTitleLabel(billLabel(platform::Font::boldSystemFontOfSize(16), platform::Color::blackColor(),
                            platform::TextAlignment::Left, "点击广告86次")),
      mContentLabel(billLabel(platform::Font::systemFontOfSize(14), platform::Color::blackColor(),
                              platform::TextAlignment::Left, "327.00+4.30->331.30")) {
    const double width = PBUtils::fetchScreenWidth();
    setFrame({0, 0, width, height});
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    setBackgroundColor(platform::Color::clearColor());
    contentView()->setBackgroundColor(platform::Color::clearColor());
    contentView()->addSubview(mTimeLabel);
    // The timeline: an upper line from y 0 to 28, a 16-point ring from y 30 to 46 centred on x 100
    // (92 + 8), and the lower line from y 48; the 2-point lines at x 99 to 101 also centre on x
    // 100.
    contentView()->addSubview(billImage({99, 0, 2, 28}, "竖线.png"));
    contentView()->addSubview(billImage({92, 30, 16, 16}, "圆环.png"));
    contentView()->addSubview(billImage({99, 48, 2, lowerLine}, "竖线.png"));
    contentView()->addSubview(mTitleLabel);
    contentView()->addSubview(mContentLabel);
}

void PVABillCenterCell::layoutSubviews() {
    PBBaseCell::layoutSubviews();
    const double width = PBUtils::fetchScreenWidth();
    // The time ends at x 75, left of the line; the title and change line start at x 120 and keep a
    // 20-point right margin (120 + width - 140 = width - 20), with the title row at y 28 level
    // with the ring.
    mTimeLabel->setFrame({0, 28, 75, 20});
    mTitleLabel->setFrame({120, 28, width - 140, 20});
    mContentLabel->setFrame({120, 50, width - 140, 20});
}
