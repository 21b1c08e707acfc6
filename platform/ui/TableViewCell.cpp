/*
 * Implements one table row as a view whose built-in labels and image view are made on first use
 * and placed in its content view. Setters store the new subview and then call attachSubviews,
 * which keeps the children stacked back to front: background, selected background, content, then
 * accessory. updateBackgrounds keeps both background views matched to the bounds and shows the
 * selected one only while selected or highlighted. layoutSubviews sizes the content view around
 * any accessory, then places the labels by style. A tap reaches the owning table through
 * didTapCell.
 */
#include "platform/ui/TableViewCell.h"

#include <algorithm>

#include "platform/core/Foundation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace platform {

namespace {

// Cell and content view start at this size until the table gives them a frame.
constexpr double kDefaultWidth = 320;
constexpr double kMargin = 15;
constexpr double kValue2TitleWidth = 67;
// Gap between the Value2 title column and its detail, and between text and detail in Value1.
constexpr double kValue2Gap = 6;

// A clear background lets the cell's own background views show through the labels.
std::shared_ptr<Label> makeLabel(Font font, Color color, TextAlignment alignment = TextAlignment::Left) {
    auto label = Label::create();
    label->setFont(std::move(font));
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    label->setBackgroundColor(Color::clearColor());
    return label;
}

}  // namespace

// The content view is only created here; it is adopted as a subview later, by attachSubviews.
TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect{0, 0, kDefaultWidth, kDefaultHeight}),
      style_(style),
      reuseIdentifier_(std::move(reuseIdentifier)),
      contentView_(View::create(Rect{0, 0, kDefaultWidth, kDefaultHeight})) {}

TableViewCell::~TableViewCell() = default;

std::shared_ptr<TableViewCell> TableViewCell::initWithStyle(TableViewCellStyle style,
                                                            const std::string& reuseIdentifier) {
    auto cell = std::make_shared<TableViewCell>(style, reuseIdentifier);
    cell->attachSubviews();
    return cell;
}

void TableViewCell::attachSubviews() {
    // weak_from_this is empty while the cell is not yet owned by a shared_ptr, such as inside a
    // constructor. The call then does nothing, and the next entry point tries again.
    if (weak_from_this().expired()) return;
    // Back to front: background, selected background, content, then the accessory on top.
    size_t index = 0;
    // index is the slot just above the last view placed, so a view set later still lands beneath
    // the content view. Example: only the content view is attached, at 0; a new background is
    // inserted at 0, then the content view is found at 1, and index becomes 2.
    for (View* v : {backgroundView_.get(), selectedBackgroundView_.get(), contentView_.get()}) {
        if (!v) continue;
        auto shared = v->shared_from_this();
        if (v->superview().get() != this) insertSubview(shared, index);
        auto it = std::find(subviews().begin(), subviews().end(), shared);
        index = static_cast<size_t>(it - subviews().begin()) + 1;
    }
    // Appended last, so the accessory sits above every other child.
    if (accessoryView_ && accessoryView_->superview().get() != this) addSubview(accessoryView_);
}

std::shared_ptr<View> TableViewCell::contentView() {
    attachSubviews();
    return contentView_;
}

std::shared_ptr<Label> TableViewCell::textLabel() {
    if (!textLabel_) {
        // Value2 turns the text label into a small, bold, right-aligned title column.
        bool small = style_ == TableViewCellStyle::Value2;
        textLabel_ = small ? makeLabel(Font::boldSystemFontOfSize(12), Color::rgb(82, 102, 145), TextAlignment::Right)
                           : makeLabel(Font::systemFontOfSize(17), Color::blackColor());
        contentView()->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
    // No label is made in the default style, so callers must handle nullptr.
    if (style_ == TableViewCellStyle::Default) return nullptr;
    if (!detailTextLabel_) {
        switch (style_) {
            case TableViewCellStyle::Value1:
                detailTextLabel_ = makeLabel(Font::systemFontOfSize(17), Color::grayColor(), TextAlignment::Right);
                break;
            case TableViewCellStyle::Value2:
                detailTextLabel_ = makeLabel(Font::boldSystemFontOfSize(15), Color::blackColor());
                break;
            // Reached by Subtitle, since Value1 and Value2 have their own cases.
            default:
                detailTextLabel_ = makeLabel(Font::systemFontOfSize(12), Color::blackColor());
                break;
        }
        contentView()->addSubview(detailTextLabel_);
        setNeedsLayout();
    }
    return detailTextLabel_;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = ImageView::create();
        contentView()->addSubview(imageView_);
        setNeedsLayout();
    }
    return imageView_;
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
    accessoryType_ = type;
    setNeedsLayout();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
    // The old view is detached only while this cell is still its parent.
    if (accessoryView_ && accessoryView_->superview().get() == this) accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(view);
    attachSubviews();
    setNeedsLayout();
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_ && backgroundView_->superview().get() == this) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    attachSubviews();
    updateBackgrounds();
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
    if (selectedBackgroundView_ && selectedBackgroundView_->superview().get() == this)
        selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(view);
    attachSubviews();
    updateBackgrounds();
}

void TableViewCell::setSelected(bool selected, bool animated) {
    (void)animated;
    selected_ = selected;
    updateBackgrounds();
}

void TableViewCell::setHighlighted(bool highlighted, bool animated) {
    (void)animated;
    highlighted_ = highlighted;
    updateBackgrounds();
}

void TableViewCell::updateBackgrounds() {
    if (backgroundView_) backgroundView_->setFrame(bounds());
    if (selectedBackgroundView_) {
        selectedBackgroundView_->setFrame(bounds());
        // Selection style None keeps the selected background hidden even while selected.
        bool on = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
        selectedBackgroundView_->setHidden(!on);
    }
}

void TableViewCell::setTableView(const std::shared_ptr<TableView>& table) {
    tableView_ = table;
    attachSubviews();
}

void TableViewCell::layoutSubviews() {
    attachSubviews();
    updateBackgrounds();
    double w = width(), h = height();

    double contentWidth = w;
    // The accessory view keeps its own size, is centred vertically and sits 15 from the right.
    // Example: width 320 and a 20-wide accessory give x 285 and a content width of 320-15-20-5 =
    // 280.
    if (accessoryView_) {
        Size a = accessoryView_->size();
        accessoryView_->setFrame({w - kMargin - a.width, (h - a.height) / 2, a.width, a.height});
        contentWidth = std::max(0.0, w - kMargin - a.width - kMargin / 3);
    } else if (accessoryType_ != TableViewCellAccessoryType::None) {
        contentWidth = std::max(0.0, w - kAccessoryWidth);
    }
    contentView_->setFrame({0, 0, contentWidth, h});

    double textX = kMargin;
    // The image is scaled to at most the row height, keeping its aspect ratio. Example: a 60x60
    // image in a 44 row becomes 44x44 at x 15, and the text starts at 74.
    if (imageView_ && imageView_->image()) {
        Size natural = imageView_->image()->size();
        double side = std::min(natural.height, h);
        // A zero-height image gets width 0, which avoids a division by zero.
        double iw = natural.height > 0 ? natural.width * side / natural.height : 0;
        imageView_->setFrame({kMargin, (h - side) / 2, iw, side});
        textX = kMargin + iw + kMargin;
    }
    // The right margin is kept, and the width is clamped at 0 when the row is too narrow.
    double textWidth = std::max(0.0, contentWidth - textX - kMargin);

    switch (style_) {
        case TableViewCellStyle::Default:
            if (textLabel_) textLabel_->setFrame({textX, 0, textWidth, h});
            break;
        case TableViewCellStyle::Subtitle: {
            // Both lines are stacked and centred as a block by font line height; a label not yet
            // made counts as 0 high.
            double th = textLabel_ ? textLabel_->font().lineHeight() : 0;
            double dh = detailTextLabel_ ? detailTextLabel_->font().lineHeight() : 0;
            double y = (h - th - dh) / 2;
            if (textLabel_) textLabel_->setFrame({textX, y, textWidth, th});
            if (detailTextLabel_) detailTextLabel_->setFrame({textX, y + th, textWidth, dh});
            break;
        }
        case TableViewCellStyle::Value1: {
            // The detail is sized to fit, capped at the text width and right-aligned. The text
            // takes the rest, minus the gap.
            double dw =
                detailTextLabel_ ? std::min(textWidth, detailTextLabel_->sizeThatFits({textWidth, h}).width) : 0;
            if (detailTextLabel_) detailTextLabel_->setFrame({contentWidth - kMargin - dw, 0, dw, h});
            if (textLabel_) textLabel_->setFrame({textX, 0, std::max(0.0, textWidth - dw - kValue2Gap), h});
            break;
        }
        case TableViewCellStyle::Value2: {
            // The title column stays at the margin with a fixed width, whether or not there is an
            // image.
            if (textLabel_) textLabel_->setFrame({kMargin, 0, kValue2TitleWidth, h});
            double dx = kMargin + kValue2TitleWidth + kValue2Gap;
            if (detailTextLabel_) detailTextLabel_->setFrame({dx, 0, std::max(0.0, contentWidth - dx - kMargin), h});
            break;
        }
    }
}

std::shared_ptr<View> TableViewCell::hitTest(Point p) {
    // Views set while the cell had no owner are adopted first, so they can be found by the hit
    // test.
    attachSubviews();
    return View::hitTest(p);
}

bool TableViewCell::handleTap(Point p) {
    (void)p;
    // False when the cell belongs to no table or its table is gone.
    auto table = tableView_.lock();
    return table && table->didTapCell(*this);
}

std::string TableViewCell::describeState() const {
    std::string s = selected_ ? "selected" : "";
    // Parts are joined by single spaces, giving for example "selected accessory=checkmark".
    auto add = [&s](const char* part) { s += s.empty() ? part : std::string(" ") + part; };
    switch (accessoryType_) {
        case TableViewCellAccessoryType::None:
            break;
        case TableViewCellAccessoryType::DisclosureIndicator:
            add("accessory=disclosure");
            break;
        case TableViewCellAccessoryType::DetailDisclosureButton:
            add("accessory=detail");
            break;
        case TableViewCellAccessoryType::Checkmark:
            add("accessory=checkmark");
            break;
    }
    // Slid aside for its delete button: the children's frames print as the
    // cell set them, shifted on screen by this much.
    if (bounds().origin != Point{0, 0})
        add(("offset=" + numberText(bounds().x()) + "," + numberText(bounds().y())).c_str());
    return s;
}

}  // namespace platform
