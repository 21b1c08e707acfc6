// The bill centre's filter bar: the drop-down panels, their checks, the date
// sheet and the moment a search starts.

#include <array>

#include "kit/PBRequest.h"
#include "kit/PBUtils.h"
#include "platform/core/Date.h"
#include "platform/core/Settings.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextAlignment.h"
#include "platform/ui/TextInput.h"
#include "wallet/PVABillCenterFilter.h"
#include "wallet/PVABillCenterVC.h"

using platform::Color;
using platform::Font;

namespace {

// A panel's header title, its total height and the height of its content area. In both rows of
// panelKind the content height is the total less the 36-point header: 90-54 and 190-154.
struct PanelKind {
    const char* title;
    double height;
    double contentHeight;
};

// Maps a bar tag to its panel's measures. Any tag that is neither the category tag nor the amount
// tag gets the date panel's title and sizes.
PanelKind panelKind(int64_t tag) {
    if (tag == PVABillCenterVC::kCategoryTag) return {"全部分类", 90, 54};
    if (tag == PVABillCenterVC::kAmountTag) return {"额度范围", 190, 154};
    return {"日期范围", 190, 154};
}

// The selected colour for category titles, borders and check marks.
const Color kOrange = Color::rgb(255, 128, 0);

}  // namespace

// Building a panel.

std::shared_ptr<platform::View> PVABillCenterVC::createToolView(int64_t tag) {
    // The panel starts at top 64 minus its height, hidden behind the 64-point bar. showToolView
    // then slides its top to 64. For example, the 190-point date panel starts at -126.
    const double w = PBUtils::fetchScreenWidth();
    const PanelKind kind = panelKind(tag);
    auto panel = platform::View::create({0, 64 - kind.height, w, kind.height});
    panel->setBackgroundColor(Color::whiteColor());

    auto header = platform::View::create({0, 0, w, 36});
    header->setBackgroundColor(Color::rgb(235, 235, 235));
    auto title = platform::Label::create({15, 8, 100, 20});
    title->setBackgroundColor(Color::clearColor());
    title->setTextAlignment(platform::TextAlignment::Left);
    title->setFont(Font::systemFontOfSize(15));
    title->setTextColor(Color::lightGrayColor());
    title->setText(kind.title);
    header->addSubview(title);
    panel->addSubview(header);

    auto content = platform::View::create({0, 36, w, kind.contentHeight});
    content->setBackgroundColor(Color::whiteColor());
    panel->addSubview(content);

    // Amount and date panels share one builder. Its dates flag is true for every tag except the
    // amount tag.
    if (tag == kCategoryTag)
        addCategoryButtons(*panel);
    else
        addPanelRows(*panel, tag != kAmountTag);
    return panel;
}

void PVABillCenterVC::addCategoryButtons(platform::View& panel) {
    const double w = PBUtils::fetchScreenWidth();
    // Three buttons with 15-point gaps: a left margin of 15, two gaps of 15 and a right margin of
    // 15 take 60 points. On a 375-point screen each button is 105 wide, at x 15, 135 and 255.
    const double width = (w - 60) / 3;
    // The stored type string is turned back into one flag per category. The index i walks these
    // flags and also picks the title, so kCategoryTitles needs at least chosen.size() entries.
    // Button tags run from kFirstCategoryTag, which clickCategoryBtn reads back.
    const auto chosen = PVABillCenterFilter::chosenOf(typeString_);
    for (size_t i = 0; i < chosen.size(); ++i) {
        auto button = platform::Button::create({15 + static_cast<double>(i) * (width + 15), 45, width, 36});
        button->setTag(kFirstCategoryTag + static_cast<int64_t>(i));
        button->setBackgroundColor(Color::clearColor());
        button->titleLabel()->setFont(Font::systemFontOfSize(15));
        button->setBorderWidth(1);
        button->setBorderColor(Color::lightGrayColor());
        button->setTitleColor(Color::lightGrayColor());
        button->setTitleColor(kOrange, platform::ControlStateSelected);
        button->setTitle(PVABillCenterFilter::kCategoryTitles[i]);
        // The same title is set for the selected state, so selecting a button changes only its
        // colours.
        button->setTitle(PVABillCenterFilter::kCategoryTitles[i], platform::ControlStateSelected);
        button->addTarget(
            this,
            [this](platform::Control& sender) {
                // The target receives a Control; only a Button is passed on to clickCategoryBtn.
                if (auto* category = dynamic_cast<platform::Button*>(&sender)) clickCategoryBtn(*category);
            },
            platform::ControlEventTouchUpInside);
        // Reopening the panel shows the choices last written to typeString_.
        if (chosen[i]) setCategoryChosen(*button, true);
        panel.addSubview(button);
    }
}

// Keeps the selected state, the border colour and the check mark in step. Any existing mark is
// taken off first, so toggling again and again never stacks marks.
void PVABillCenterVC::setCategoryChosen(platform::Button& button, bool chosen) {
    button.setSelected(chosen);
    button.setBorderColor(chosen ? kOrange : Color::lightGrayColor());
    // Walks a copy of the subviews, because removeFromSuperview changes the list being iterated.
    for (auto& mark : std::vector(button.subviews()))
        if (mark->tag() == kCheckMarkTag) mark->removeFromSuperview();
    if (!chosen) return;
    // Puts the 16-point mark in the bottom-right corner: on a 105x36 button it sits at (89, 20).
    auto mark = platform::Button::create({button.width() - 16, button.height() - 16, 16, 16});
    mark->setTag(kCheckMarkTag);
    mark->setImage(platform::Image::named("打钩.png"));
    button.addSubview(mark);
}

// Builds two rows, each a label, a bordered box and a text field, 72 points apart. The fields
// carry the start and end tags, so panelField and checkOpenPanel can find them later.
void PVABillCenterVC::addPanelRows(platform::View& panel, bool dates) {
    const double w = PBUtils::fetchScreenWidth();
    const std::array<const char*, 2> labels =
        dates ? std::array<const char*, 2>{"起始日期", "终止日期"} : std::array<const char*, 2>{"起始额度", "终止额度"};
    const std::array<int64_t, 2> tags = dates ? std::array<int64_t, 2>{kStartDateTag, kEndDateTag}
                                              : std::array<int64_t, 2>{kStartAmountTag, kEndAmountTag};
    // The end-date placeholder is today, written by the same dayText that the sheet's done button
    // uses.
    const std::array<std::string, 2> placeholders =
        dates ? std::array<std::string, 2>{"2015-07-01", PVABillCenterFilter::dayText(platform::Date::now())}
              : std::array<std::string, 2>{"0-500,000", "1-500,000"};
    // Splits the last stored filter string into its start and end values and puts them back in the
    // fields.
    const auto values =
        dates ? PVABillCenterFilter::dateFields(dateString_) : PVABillCenterFilter::amountFields(priceString_);
    const std::array<std::string, 2> texts = {values.first, values.second};

    for (size_t i = 0; i < 2; ++i) {
        // Row i has its label at y 44+72i, its box at 69+72i and its field 3 points inside the box
        // at 72+72i. The second field ends at 174, inside the 154-point content area that begins
        // at 36.
        const double dy = 72.0 * static_cast<double>(i);
        auto label = platform::Label::create({30, 44 + dy, 100, 20});
        label->setBackgroundColor(Color::clearColor());
        label->setTextAlignment(platform::TextAlignment::Left);
        label->setFont(Font::systemFontOfSize(15));
        label->setTextColor(Color::blackColor());
        label->setText(labels[i]);
        panel.addSubview(label);

        auto box = platform::ImageView::create({20, 69 + dy, w - 40, 36});
        box->setBackgroundColor(Color::clearColor());
        box->setBorderWidth(1);
        box->setBorderColor(Color::rgb(209, 209, 209));
        box->setCornerRadius(4);
        panel.addSubview(box);

        auto field = platform::TextField::create({25, 72 + dy, w - 50, 30});
        field->setBackgroundColor(Color::clearColor());
        field->setTag(tags[i]);
        // The screen is the delegate, so its text-field callbacks decide whether a field opens the
        // date sheet and which characters an amount field accepts.
        field->setDelegate(self());
        field->setKeyboardType(dates ? platform::KeyboardType::Default : platform::KeyboardType::NumberPad);
        field->setFont(Font::systemFontOfSize(15));
        field->setPlaceholder(placeholders[i]);
        field->setText(texts[i]);
        panel.addSubview(field);
    }
}

// Looks only inside the panel that is currently open. Returns null when no panel is open or the
// tagged view is not a text field.
std::shared_ptr<platform::TextField> PVABillCenterVC::panelField(int64_t tag) const {
    return toolView_ ? std::dynamic_pointer_cast<platform::TextField>(toolView_->viewWithTag(tag)) : nullptr;
}

// Opening and closing a panel.

bool PVABillCenterVC::panelIsOpen() {
    // A panel counts as open while an overlay tagged kPanelOverlayTag is a subview and its alpha
    // is above zero.
    for (const auto& child : view()->subviews())
        if (child->tag() == kPanelOverlayTag && child->alpha() > 0) return true;
    return false;
}

// While a panel or the date sheet slides out, the bar waits: a panel opened
// meanwhile would be taken off with the one closing.
bool PVABillCenterVC::slidingOut() const {
    // True from the moment closePanel starts until its completion clears panelClosing_, and while
    // the date sheet reports Closing.
    return panelClosing_ || (actionView_ && actionView_->state() == PVAPickerSheet::State::Closing);
}

// The overlay covers everything below the bar and starts fully transparent. A tap on it closes the
// panel through a weak reference, so a tap after the screen is gone does nothing.
void PVABillCenterVC::showToolView(int64_t tag) {
    const double w = PBUtils::fetchScreenWidth();
    const double h = PBUtils::fetchScreenHeight();
    auto overlay = platform::View::create({0, 64, w, h - 64});
    overlay->setTag(kPanelOverlayTag);
    overlay->setBackgroundColor(Color::blackColor());
    overlay->setAlpha(0);
    std::weak_ptr<PVABillCenterVC> weak = self();
    overlay->addGestureRecognizer(platform::TapGestureRecognizer::create(this, [weak](platform::GestureRecognizer&) {
        if (auto screen = weak.lock()) screen->hideToolView();
    }));
    view()->addSubview(overlay);

    // The panel is added after the overlay, so it sits above the overlay.
    toolView_ = createToolView(tag);
    view()->addSubview(toolView_);
    // The panel slides out from beneath the bar.
    view()->bringSubviewToFront(navView_.get());
    auto panel = toolView_;
    // The slide and the dimming run in one animation.
    platform::View::animate(kSlideDuration, [panel, overlay] {
        panel->setTop(64);
        overlay->setAlpha(kPanelOverlayAlpha);
    });
}

// Slides the panel back under the bar and fades the overlay. Only on completion are both removed,
// panelClosing_ cleared and the follow-up run. Without a panel this returns at once, and the
// follow-up never runs.
void PVABillCenterVC::closePanel(std::function<void(PVABillCenterVC&)> followUp) {
    auto panel = toolView_;
    if (!panel) return;
    std::shared_ptr<platform::View> overlay;
    // If several overlays carry the tag, the last one found is used.
    for (const auto& child : view()->subviews())
        if (child->tag() == kPanelOverlayTag) overlay = child;
    // Set before the animation, so slidingOut blocks the bar's actions until the completion runs.
    panelClosing_ = true;
    const double height = panel->height();
    std::weak_ptr<PVABillCenterVC> weak = self();
    platform::View::animate(
        kSlideDuration,
        [panel, overlay, height] {
            panel->setTop(64 - height);
            if (overlay) overlay->setAlpha(0);
        },
        // Exactly the views this slide closed go; the follow-up needs the screen.
        [weak, panel, overlay, followUp = std::move(followUp)](bool) {
            panel->removeFromSuperview();
            if (overlay) overlay->removeFromSuperview();
            auto screen = weak.lock();
            if (!screen) return;
            screen->panelClosing_ = false;
            // toolView_ is cleared only if it still holds the panel that slid out.
            if (screen->toolView_ == panel) screen->toolView_.reset();
            // Runs after the flags are reset, so a follow-up that opens a panel or searches sees
            // nothing closing.
            if (followUp) followUp(*screen);
        });
}

// Ends editing for any field inside the screen's view, which lowers the keyboard.
void PVABillCenterVC::endEditing() { platform::TextInput::endEditing(*view(), true); }

// The open panel's check; on a pass its filter string is stored.
bool PVABillCenterVC::checkOpenPanel() {
    auto text = [this](int64_t tag) {
        auto field = panelField(tag);
        return field ? field->text() : std::string();
    };
    PVABillCenterFilter::Checked checked;
    if (selectedTag_ == kAmountTag)
        checked = PVABillCenterFilter::checkAmounts(text(kStartAmountTag), text(kEndAmountTag));
    else if (selectedTag_ == kDateTag)
        checked = PVABillCenterFilter::checkDates(text(kStartDateTag), text(kEndDateTag));
    else
        return true;
    if (!checked.stored) {
        PBShowMessage(checked.refusal);
        return false;
    }
    (selectedTag_ == kAmountTag ? priceString_ : dateString_) = *checked.stored;
    return true;
}

// The bar's actions.

void PVABillCenterVC::clickToolBtn(int64_t tag) {
    // Tapping the open panel's own button, or tapping anything during a slide, does nothing.
    if (tag == selectedTag_ || slidingOut()) return;
    if (!panelIsOpen()) {
        selectedTag_ = tag;
        showToolView(tag);
        return;
    }
    // The keyboard goes down first. Then the open panel must pass its check; on a refusal it stays
    // open and selectedTag_ keeps the old tag.
    if (keyboardIsVisible_) endEditing();
    if (!checkOpenPanel()) return;
    selectedTag_ = tag;
    // The new panel is shown only after the old one has slid away, so the two never share
    // toolView_.
    closePanel([tag](PVABillCenterVC& screen) { screen.showToolView(tag); });
}

void PVABillCenterVC::hideToolView() {
    if (slidingOut() || !panelIsOpen()) return;
    // With the keyboard up, the first tap only lowers it. A second tap then checks the panel and
    // closes it.
    if (keyboardIsVisible_) {
        endEditing();
        return;
    }
    if (!checkOpenPanel()) return;
    // Stored, not searched: the next load reads it.
    selectedTag_ = 0;
    closePanel(nullptr);
}

void PVABillCenterVC::clickSearchBtn() {
    // Unlike hideToolView, lowering the keyboard does not use up the tap.
    if (slidingOut()) return;
    if (keyboardIsVisible_) endEditing();
    if (!panelIsOpen()) {
        searchBillList();
        return;
    }
    if (!checkOpenPanel()) return;
    selectedTag_ = 0;
    // The search starts only after the panel has slid away, with the strings the check just
    // stored.
    closePanel([](PVABillCenterVC& screen) { screen.searchBillList(); });
}

// Toggles the tapped button, then reads all three buttons back from the panel, so typeString_
// matches what the panel shows. A button that cannot be found counts as not chosen.
void PVABillCenterVC::clickCategoryBtn(platform::Button& button) {
    setCategoryChosen(button, !button.isSelected());
    std::array<bool, 3> chosen = {false, false, false};
    for (size_t i = 0; i < chosen.size(); ++i) {
        auto category = toolView_ ? std::dynamic_pointer_cast<platform::Button>(
                                        toolView_->viewWithTag(kFirstCategoryTag + static_cast<int64_t>(i)))
                                  : nullptr;
        chosen[i] = category && category->isSelected();
    }
    typeString_ = PVABillCenterFilter::typeOf(chosen);
}

// The date sheet.

std::shared_ptr<PVAPickerSheet> PVABillCenterVC::createActionView() {
    // Both the sheet's done action and its clear button reach the screen through a weak reference.
    std::weak_ptr<PVABillCenterVC> weak = self();
    auto sheet = PVAPickerSheet::create(kSheetOverlayTag, kDatePickerTag, [weak] {
        if (auto screen = weak.lock()) screen->clickDoneBtn();
    });
    auto clear = platform::Button::create({10, 5, 60, 30});
    clear->setBackgroundColor(Color::clearColor());
    clear->setTitle("清除");
    clear->setTitleColor(Color::rgb(196, 0, 0));
    clear->titleLabel()->setFont(Font::systemFontOfSize(16));
    clear->addTarget(
        sheet.get(),
        [weak](platform::Control&) {
            if (auto screen = weak.lock()) screen->clickClearBtn();
        },
        platform::ControlEventTouchUpInside);
    sheet->view()->addSubview(clear);
    return sheet;
}

// Refuses during any slide, and while the sheet is in any state other than Closed. Otherwise a new
// sheet replaces actionView_, and dateTag_ records which field it will fill.
void PVABillCenterVC::showActionView(int64_t fieldTag) {
    if (slidingOut()) return;
    if (actionView_ && actionView_->state() != PVAPickerSheet::State::Closed) return;
    dateTag_ = fieldTag;
    actionView_ = createActionView();
    // The device's zone throughout: the wheels, the day "完成" writes and the
    // end field's placeholder all name the same day.
    auto picker = platform::DatePicker::create();
    picker->setDatePickerMode(platform::DatePickerMode::Date);
    picker->setTimeZone(platform::Settings::timeZone());
    const platform::Date now = platform::Date::now();
    // With the maximum set to now, no future day can be picked, and the wheels start on today.
    picker->setMaximumDate(now);
    picker->setDate(now, true);
    std::weak_ptr<PVABillCenterVC> weak = self();
    actionView_->open(PVAPickerSheet::applicationWindow(), picker, [weak] {
        if (auto screen = weak.lock()) screen->hideActionView();
    });
}

void PVABillCenterVC::hideActionView() {
    if (actionView_) actionView_->close();
}

void PVABillCenterVC::clickDoneBtn() {
    // Acts only while the sheet is fully Open, so a second tap during the close writes nothing. If
    // the field is gone, the sheet still closes.
    if (!actionView_ || actionView_->state() != PVAPickerSheet::State::Open) return;
    auto picker = std::dynamic_pointer_cast<platform::DatePicker>(actionView_->picker());
    if (auto field = panelField(dateTag_); field && picker)
        field->setText(PVABillCenterFilter::dayText(picker->date()));
    actionView_->close();
}

void PVABillCenterVC::clickClearBtn() {
    if (!actionView_ || actionView_->state() != PVAPickerSheet::State::Open) return;
    // Empties the field the sheet was opened for, which leaves that bound unset, then closes the
    // sheet.
    if (auto field = panelField(dateTag_)) field->setText("");
    actionView_->close();
}
