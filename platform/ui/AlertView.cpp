/*
 * Keeps shown alerts on a process-wide stack of shared pointers. show pushes, dismiss erases, and
 * visibleAlert is the top, so the stack's reference keeps a shown alert alive. The delegate is
 * held weakly and locked for each notice, so once it is destroyed its notices are skipped. Button
 * indices run from 0, with the cancel button at 0 when it is given. Only the top alert accepts
 * taps. The first other button can be disabled by the delegate.
 */
#include "platform/ui/AlertView.h"

#include <algorithm>
#include <mutex>

#include "platform/core/MainQueue.h"

namespace platform {

namespace {
// A function-local static built on first use; resetForTests clears it.
std::vector<std::shared_ptr<AlertView>>& stack() {
    static std::vector<std::shared_ptr<AlertView>> shown;
    return shown;
}
}  // namespace

std::shared_ptr<AlertView> AlertView::initWithTitle(std::optional<std::string> title,
                                                    std::optional<std::string> message,
                                                    std::weak_ptr<AlertViewDelegate> delegate,
                                                    std::optional<std::string> cancelButtonTitle,
                                                    std::vector<std::string> otherButtonTitles) {
    auto alert = std::make_shared<AlertView>();
    alert->title_ = std::move(title);
    alert->message_ = std::move(message);
    alert->delegate_ = std::move(delegate);
    if (cancelButtonTitle) {
        alert->buttons_.push_back(std::move(*cancelButtonTitle));
        // Without a cancel title, cancelIndex_ stays -1; addButtonWithTitle never sets it.
        alert->cancelIndex_ = 0;
    }
    for (auto& t : otherButtonTitles) alert->buttons_.push_back(std::move(t));
    return alert;
}

void AlertView::setAlertViewStyle(AlertViewStyle style) {
    style_ = style;
    // Each call replaces the fields, so TextField pointers taken earlier no longer belong to this
    // alert.
    fields_.clear();
    auto make = [&](bool secure) {
        auto f = TextField::create();
        f->setSecureTextEntry(secure);
        fields_.push_back(f);
    };
    switch (style) {
        case AlertViewStyle::Default:
            break;
        case AlertViewStyle::PlainTextInput:
            make(false);
            break;
        case AlertViewStyle::SecureTextInput:
            make(true);
            break;
        case AlertViewStyle::LoginAndPasswordInput:
            make(false);
            make(true);
            break;
    }
}

std::shared_ptr<TextField> AlertView::textFieldAtIndex(size_t index) const {
    return index < fields_.size() ? fields_[index] : nullptr;
}

int64_t AlertView::addButtonWithTitle(std::string title) {
    buttons_.push_back(std::move(title));
    return numberOfButtons() - 1;
}

std::optional<std::string> AlertView::buttonTitleAtIndex(int64_t index) const {
    if (index < 0 || index >= numberOfButtons()) return std::nullopt;
    return buttons_[static_cast<size_t>(index)];
}

int64_t AlertView::firstOtherButtonIndex() const {
    // Examples: cancel plus two others gives 1; two buttons and no cancel gives 0; a cancel button
    // alone gives first 1 with one button, so -1.
    int64_t first = cancelIndex_ == 0 ? 1 : 0;
    return first < numberOfButtons() ? first : -1;
}

bool AlertView::isFirstOtherButtonEnabled() {
    auto d = delegate();
    // With no delegate, or a delegate that does not answer, the button is enabled.
    return !d || d->alertViewShouldEnableFirstOtherButton(*this).value_or(true);
}

void AlertView::show() {
    // shared_from_this needs the alert to be owned by a shared_ptr, as initWithTitle makes it.
    auto self = std::static_pointer_cast<AlertView>(shared_from_this());
    if (!MainQueue::isMainThread()) {
        // The lambda holds self, so the alert lives until the posted show runs.
        MainQueue::async([self] { self->show(); });
        return;
    }
    // Showing an alert already on the stack does nothing, so it is never pushed twice.
    if (isVisible()) return;
    if (auto d = delegate()) d->willPresentAlertView(*this);
    stack().push_back(self);
    // An input alert opens with its keyboard up on the first field.
    if (!fields_.empty()) fields_.front()->becomeFirstResponder();
    if (auto d = delegate()) d->didPresentAlertView(*this);
}

bool AlertView::isVisible() const {
    auto& s = stack();
    return std::any_of(s.begin(), s.end(), [this](auto& a) { return a.get() == this; });
}

bool AlertView::tapButton(int64_t index) {
    // An alert buried under another shown alert refuses taps until it is on top again.
    if (!isVisible() || visibleAlert().get() != this || index < 0 || index >= numberOfButtons()) return false;
    if (index == firstOtherButtonIndex() && !isFirstOtherButtonEnabled()) return false;
    dismiss(index, true);
    return true;
}

bool AlertView::tapButton(const std::string& title) {
    // With duplicate titles, the first match, which is the lowest index, is tapped.
    auto it = std::find(buttons_.begin(), buttons_.end(), title);
    return it != buttons_.end() && tapButton(static_cast<int64_t>(it - buttons_.begin()));
}

// The animated flag is ignored. For an alert that is not shown, nothing happens and the delegate
// hears nothing.
void AlertView::dismissWithClickedButtonIndex(int64_t index, bool) {
    if (isVisible()) dismiss(index, false);
}

void AlertView::dismiss(int64_t index, bool clicked) {
    auto self = std::static_pointer_cast<AlertView>(shared_from_this());  // the stack may hold the last reference
    auto d = delegate();
    if (clicked && d) d->alertViewClickedButtonAtIndex(*this, index);
    if (d) d->alertViewWillDismissWithButtonIndex(*this, index);
    // Editing ends on every field before the alert leaves the stack.
    for (auto& f : fields_) TextInput::endEditing(*f, true);
    std::erase(stack(), self);
    // Comes after the erase, so in this notice isVisible is false and visibleAlert is the next
    // alert down.
    if (d) d->alertViewDidDismissWithButtonIndex(*this, index);
}

std::shared_ptr<AlertView> AlertView::visibleAlert() {
    auto& s = stack();
    return s.empty() ? nullptr : s.back();
}

// A copy of the stack, from the bottom to the top.
std::vector<std::shared_ptr<AlertView>> AlertView::shownAlerts() { return stack(); }

void AlertView::resetForTests() { stack().clear(); }

std::optional<std::string> AlertView::displayedText() const {
    // The title wins when it is non-empty; the message is used only otherwise.
    if (title_ && !title_->empty()) return title_;
    if (message_ && !message_->empty()) return message_;
    return std::nullopt;
}

std::string AlertView::describeState() const {
    std::string s;
    // The message is listed only beside a non-empty title. For example, title "T", message "M" and
    // buttons OK and Cancel give "message=M [OK] [Cancel]".
    if (message_ && title_ && !title_->empty()) s = "message=" + *message_;
    for (auto& b : buttons_) s += (s.empty() ? "[" : " [") + b + "]";
    return s;
}

}  // namespace platform
