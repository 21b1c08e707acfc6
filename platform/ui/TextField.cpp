/*
 * The text field's answers to TextInput's editing hooks, plus its return key, clear button and
 * shown text. Each question asks the weakly held delegate, and a missing delegate or an unanswered
 * question allows. Each notice goes to the delegate first, then to the control-event targets, then
 * to the notification center. TextInput calls these hooks in its fixed order: begin, then changes,
 * then end.
 */
#include "platform/ui/TextField.h"

#include "platform/core/NotificationCenter.h"

namespace platform {

// Control is built before TextInput because of the base order. The TextInput base receives this
// object as a View, so the editing code can reach the field's view and keep it alive.
TextField::TextField(Rect frame) : Control(frame), TextInput(static_cast<View&>(*this)) {}

// A field destroyed while it is first responder clears the shared record and lowers the keyboard,
// and no delegate is asked or told.
TextField::~TextField() { forgetIfFirstResponder(); }

bool TextField::shouldBeginEditing() {
    auto d = delegate();
    return !d || d->textFieldShouldBeginEditing(*this).value_or(true);
}

void TextField::didBeginEditing() {
    // The text is cleared before the delegate hears didBegin, so the delegate sees it empty.
    // setText sends no EditingChanged, so this clearing reports no change.
    if (clearsOnBegin_) setText({});
    if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    NotificationCenter::post(kTextDidBeginEditingNotification, nullptr, this);
}

// TextView differs here: a forced end there still asks its delegate, although the delegate cannot
// refuse.
bool TextField::shouldEndEditing(bool force) {
    if (force) return true;  // the delegate is not even asked
    auto d = delegate();
    return !d || d->textFieldShouldEndEditing(*this).value_or(true);
}

void TextField::didEndEditing() {
    if (auto d = delegate()) d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    NotificationCenter::post(kTextDidEndEditingNotification, nullptr, this);
}

bool TextField::shouldChangeText(Range range, const std::string& replacement) {
    auto d = delegate();
    return !d || d->shouldChangeCharactersInRange(*this, range, replacement).value_or(true);
}

void TextField::didChangeText() {
    sendActionsForControlEvents(ControlEventEditingChanged);
    NotificationCenter::post(kTextDidChangeNotification, nullptr, this);
}

bool TextField::pressReturn() {
    if (!isFirstResponder()) return false;
    // This holds the field alive while the delegate and the action targets run, since either may
    // remove it.
    auto keep = shared_from_this();
    std::optional<bool> answer;
    if (auto d = delegate()) answer = d->textFieldShouldReturn(*this);
    // Only an explicit false stops the return key; no delegate or std::nullopt goes on. Success
    // does not resign first responder.
    if (answer == false) return false;
    sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
    return true;
}

bool TextField::isClearButtonVisible() const {
    // Empty text hides the button in every mode. For example, with "abc" in WhileEditing mode, the
    // button shows only while the field is first responder.
    if (text().empty()) return false;
    switch (clearButtonMode_) {
        case TextFieldViewMode::Never:
            return false;
        case TextFieldViewMode::WhileEditing:
            return isEditing();
        case TextFieldViewMode::UnlessEditing:
            return !isEditing();
        case TextFieldViewMode::Always:
            return true;
    }
    return false;
}

bool TextField::tapClearButton() {
    if (!isClearButtonVisible()) return false;
    auto keep = shared_from_this();
    // This asks textFieldShouldClear, not the change question. setText then puts the cursor at 0,
    // and didChangeText is called by hand because setText sends nothing.
    if (auto d = delegate(); d && !d->textFieldShouldClear(*this).value_or(true)) return false;
    setText({});
    didChangeText();
    return true;
}

bool TextField::handleTap(Point) {
    if (isEnabled()) becomeFirstResponder();
    return true;  // a disabled field swallows the touch like any control
}

// Secure text shows one dot per user-perceived character, not per byte: "ab" gives two dots. Empty
// text with an empty placeholder gives std::nullopt.
std::optional<std::string> TextField::displayedText() const {
    if (!text().empty()) {
        if (!secure_) return text();
        std::string dots;
        for (size_t i = 0, n = characters(text()).size(); i < n; ++i) dots += "\xE2\x80\xA2";  // "•"
        return dots;
    }
    if (!placeholder_.empty()) return placeholder_;
    return std::nullopt;
}

std::string TextField::describeState() const {
    std::string s = Control::describeState();
    // The parts are joined with single spaces. For example, an empty base state, editing and
    // secure gives "editing secure".
    auto add = [&](const char* part) { s += s.empty() ? part : std::string(" ") + part; };
    if (isEditing()) add("editing");
    if (secure_) add("secure");
    if (text().empty() && !placeholder_.empty()) add("placeholder");
    return s;
}

}  // namespace platform
