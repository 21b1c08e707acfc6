/*
 * Builds a feedback screen: a bordered text view with a placeholder label and a centred submit
 * button, under a navigation bar. The screen is its own text view, gesture and alert delegate, so
 * the placeholder follows the text's emptiness through the text callbacks. The submit button ends
 * editing and sends the stripped text with the logged-in user's id to the feedback path. A success
 * alert's button returns to the menu. The text view and placeholder are found by tag inside
 * contentView_, so those lookups need viewDidLoad to have run first.
 */
#include "community/PVASuggestionVC.h"

#include "account/PVAAccountForm.h"
#include "account/PVAMenuScreens.h"
#include "kit/PBRequest.h"
#include "kit/PBUtils.h"
#include "kit/StringExtension.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TextAlignment.h"
#include "platform/ui/TextInput.h"
#include "services/records/UserInfo.h"

PAVO_REGISTER_MENU_SCREEN(PVASuggestionVC);

using platform::Color;

namespace {
const char* const kFeedbackPath = "v1/user/feedback";
}  // namespace

// shared_from_this needs the screen to be owned by a shared_ptr already; the static cast back is
// sound because this object is a PVASuggestionVC.
std::shared_ptr<PVASuggestionVC> PVASuggestionVC::self() {
    return std::static_pointer_cast<PVASuggestionVC>(shared_from_this());
}

void PVASuggestionVC::viewDidLoad() {
    PBBaseVC::viewDidLoad();
    view()->setBackgroundColor(Color::rgb(249, 249, 249));
    navView_ = createNavigationView();
    view()->addSubview(navView_);
    contentView_ = createContentView();
    view()->addSubview(contentView_);
}

void PVASuggestionVC::viewWillAppear(bool animated) {
    PBBaseVC::viewWillAppear(animated);
    // Guarded by tapAttached_, so appearing again adds no second tap recogniser.
    addKeyboardObservers();
}

void PVASuggestionVC::viewWillDisappear(bool animated) {
    PBBaseVC::viewWillDisappear(animated);
    removeKeyboardObservers();
}

std::shared_ptr<platform::View> PVASuggestionVC::createNavigationView() {
    // A weak pointer keeps the closure, which the nav view owns, from keeping the screen that owns
    // the nav view alive.
    std::weak_ptr<PVASuggestionVC> weak = self();
    return PVAMakeNavigationView("反馈", [weak] {
        if (auto s = weak.lock()) s->clickBackBtn();
    });
}

std::shared_ptr<platform::View> PVASuggestionVC::createContentView() {
    const double w = static_cast<double>(PBUtils::fetchScreenWidth());
    const double h = static_cast<double>(PBUtils::fetchScreenHeight());
    // The content starts 64 points down, under the navigation view, and fills the rest; on a 375
    // by 667 screen it is 375 by 603.
    auto content = platform::View::create({0, 64, w, h - 64});
    content->setBackgroundColor(Color::whiteColor());

    // 15-point margins on both sides: a 375-wide screen gives a 345 by 110 box, from y 20 to 130.
    auto text = platform::TextView::create({15, 20, w - 30, 110});
    // The tag lets textView() find this view later instead of keeping a field for it.
    text->setTag(kTextViewTag);
    text->setDelegate(std::static_pointer_cast<platform::TextViewDelegate>(self()));
    text->setBorderWidth(1);
    text->setBorderColor(Color::rgb(225, 225, 225));
    text->setFont(platform::Font::systemFontOfSize(15));
    content->addSubview(text);

    // Offset 5 points into the text view's top-left corner. It is added after the text view, so it
    // draws over it as hint text.
    auto placeholder = platform::Label::create({20, 25, 240, 20});
    placeholder->setTag(kPlaceholderTag);
    placeholder->setBackgroundColor(Color::clearColor());
    placeholder->setTextAlignment(platform::TextAlignment::Left);
    placeholder->setFont(platform::Font::systemFontOfSize(14));
    placeholder->setTextColor(Color::rgb(120, 120, 120));
    placeholder->setText("请输入反馈内容,最多可输入200字");
    content->addSubview(placeholder);

    std::weak_ptr<PVASuggestionVC> weak = self();
    // Centred: (375 - 150) / 2 = 112.5 on a 375-wide screen, 30 points below the text view's
    // bottom edge.
    content->addSubview(PVAMakeSubmitButton({(w - 150) / 2, 160, 150, 36}, "提交反馈", this, [weak] {
        if (auto s = weak.lock()) s->clickSuggestBtn();
    }));
    return content;
}

void PVASuggestionVC::addKeyboardObservers() {
    if (tapAttached_) return;
    tapAttached_ = true;
    // The tap covers the whole view; this screen, as its delegate, filters the touches in
    // gestureRecognizerShouldReceiveTouch.
    PVAAddEndEditingTap(*view(), std::static_pointer_cast<platform::GestureRecognizerDelegate>(self()));
}

void PVASuggestionVC::removeKeyboardObservers() {}

// Always allowed to begin; each touch is filtered separately below.
std::optional<bool> PVASuggestionVC::gestureRecognizerShouldBegin(platform::GestureRecognizer&) { return true; }

std::optional<bool> PVASuggestionVC::gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer&,
                                                                         platform::View& touched) {
    return PVATapEndsEditing(touched);
}

// The placeholder shows exactly while the text is empty.

std::shared_ptr<platform::TextView> PVASuggestionVC::textView() const {
    // Null before viewDidLoad, or when the tagged view is not a TextView.
    return contentView_ ? std::dynamic_pointer_cast<platform::TextView>(contentView_->viewWithTag(kTextViewTag))
                        : nullptr;
}

void PVASuggestionVC::showPlaceholder(bool shown) {
    if (auto label = contentView_->viewWithTag(kPlaceholderTag)) label->setHidden(!shown);
}

// Editing is always allowed.
std::optional<bool> PVASuggestionVC::textViewShouldBeginEditing(platform::TextView&) { return true; }

std::optional<bool> PVASuggestionVC::shouldChangeTextInRange(platform::TextView& textView, platform::Range,
                                                             const std::string&) {
    // Runs before the change, so this is the old text. It can only show the placeholder here;
    // textViewDidChange sets the final state.
    if (textView.text().empty()) showPlaceholder(true);
    return true;
}

// Typing the first character hides the placeholder; deleting the last one shows it again.
void PVASuggestionVC::textViewDidChange(platform::TextView& textView) { showPlaceholder(textView.text().empty()); }

std::optional<bool> PVASuggestionVC::textViewShouldEndEditing(platform::TextView& textView) {
    if (textView.text().empty()) showPlaceholder(true);
    return true;
}

// Sending.

void PVASuggestionVC::clickBackBtn() { PVABackToMenu(*this); }

void PVASuggestionVC::clickSuggestBtn() {
    // Dismisses the keyboard before the request's loading text takes the screen.
    platform::TextInput::endEditing(*view(), true);
    feedback();
}

void PVASuggestionVC::feedback(bool isRepeat) {
    auto field = textView();
    // A missing text view counts as empty text. Empty text after stripping shows a message and
    // sends nothing.
    const std::string content = deleteSpecialChar(field ? field->text() : std::string());
    if (content.empty()) return PBShowMessage("请输入反馈内容");

    PBRequest request;
    request.path = kFeedbackPath;
    // The parameters are built when the request runs, so a repeat reads the user id again; the
    // content is captured by value.
    request.parameters = [content] { return parameterList({{"uid", UserInfo::userIdByLogin()}, {"content", content}}); };
    request.loadingText = "反馈中...";
    request.holdsScreen = true;
    request.isRepeat = isRepeat;
    request.silentRepeated401 = true;
    // The repeat reads the text view again.
    auto held = self();
    // The strong reference keeps the screen alive until the repeat runs.
    request.repeat = [held] { held->feedback(true); };
    // The success alert needs no hold of its own: a screen the menu no
    // longer shows has no way back to the menu to take.
    request.success = [this](const platform::Json&) {
        // The screen is the alert's delegate, so the alert's button reaches
        // alertViewClickedButtonAtIndex.
        platform::AlertView::initWithTitle(std::nullopt, "反馈成功",
                                           std::static_pointer_cast<platform::AlertViewDelegate>(self()), "确定")
            ->show();
    };
    PBSendRequest(held, std::move(request));
}

// Every button index goes back to the menu; the alert has a single button.
void PVASuggestionVC::alertViewClickedButtonAtIndex(platform::AlertView&, int64_t) { PVABackToMenu(*this); }
