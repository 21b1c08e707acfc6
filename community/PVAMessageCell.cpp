/*
 * Builds a message row: a grey 40-point strip holding the time, then a white box from y 40 holding
 * the orange title and the wrapped content. The subviews are made in initWithStyle after the cell
 * exists. Later, showMessage sizes the white box and the content label to a height the caller
 * measured. That height must be the one the caller used for the row, or the box and the row
 * disagree.
 */
#include "community/PVAMessageCell.h"

#include "kit/PBUtils.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/TextAlignment.h"

using platform::Color;

namespace {

// Shared setup for the three labels: clear background, left alignment, Helvetica at the given size
// and colour.
std::shared_ptr<platform::Label> messageLabel(platform::Rect frame, double fontSize, Color color) {
    auto label = platform::Label::create(frame);
    label->setBackgroundColor(Color::clearColor());
    label->setTextAlignment(platform::TextAlignment::Left);
    label->setFont(platform::Font::fontWithName("Helvetica", fontSize));
    label->setTextColor(color);
    return label;
}

}  // namespace

PVAMessageCell::PVAMessageCell(platform::TableViewCellStyle style, const std::string& reuseIdentifier)
    : PBBaseCell(style, reuseIdentifier) {
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clearColor());
    // The cell starts 80 points high; showMessage resizes only the subviews, never the cell.
    setFrame({0, 0, static_cast<double>(PBUtils::fetchScreenWidth()), 80});
}

std::shared_ptr<PVAMessageCell> PVAMessageCell::initWithStyle(platform::TableViewCellStyle style,
                                                              const std::string& reuseIdentifier) {
    auto cell = std::make_shared<PVAMessageCell>(style, reuseIdentifier);
    cell->createSubviews();
    return cell;
}

void PVAMessageCell::createSubviews() {
    const double w = static_cast<double>(PBUtils::fetchScreenWidth());
    auto strip = platform::View::create({0, 0, w, 40});
    strip->setBackgroundColor(Color::rgb(247, 247, 247));
    addSubview(strip);
    mContentView = platform::View::create({0, 40, w, 50});
    mContentView->setBackgroundColor(Color::whiteColor());
    addSubview(mContentView);
    mTimeLabel = messageLabel({10, 10, w - 20, 20}, 14, Color::lightGrayColor());
    addSubview(mTimeLabel);
    mTitleLabel = messageLabel({10, 50, w - 20, 20}, 16, Color::rgb(255, 128, 0));
    addSubview(mTitleLabel);
    // The label starts zero high until showMessage gives it the measured height. Because
    // numberOfLines is 0, it then wraps onto as many lines as that frame allows.
    mContentLabel = messageLabel({10, 80, w - 20, 0}, 14, Color::blackColor());
    mContentLabel->setLineBreakMode(platform::LineBreakMode::CharWrap);
    mContentLabel->setNumberOfLines(0);
    addSubview(mContentLabel);
}

void PVAMessageCell::showMessage(const MessageInfo& message, double contentHeight) {
    // A cell built with the constructor alone has null labels, so it shows nothing here.
    if (!mContentLabel) return;
    const double w = static_cast<double>(PBUtils::fetchScreenWidth());
    mTimeLabel->setText(message.mTime.value_or(""));
    mTitleLabel->setText(message.mTitle.value_or(""));
    // The box starts at y 40 and ends 10 points below the content. For example, content 34 gives a
    // box 84 high ending at y 124, while the content ends at 80 + 34 = 114.
    mContentView->setFrame({0, 40, w, contentHeight + 40 + 10});
    mContentLabel->setFrame({10, 80, w - 20, contentHeight});
    mContentLabel->setText(message.mContent.value_or(""));
}
