#include "platform/ui/TextField.h"

#include "platform/core/Foundation.h"
#include "platform/ui/Keyboard.h"
#include "platform/core/NotificationCenter.h"

namespace platform {

TextField::TextField(Rect frame) : Control(frame) {}

TextField::~TextField() { forgetIfFirstResponder(); }

void TextField::setText(std::string text) {
    text_.assign(std::move(text));
    selection_ = {text_.units(), 0};
}

void TextField::setSelectedRange(Range r) {
    size_t len = text_.units();
    r.location = std::min(r.location, len);
    r.length = std::min(r.length, len - r.location);
    selection_ = r;
}

bool TextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!isEnabled()) return false;
    auto keep = shared_from_this();
    auto d = delegate();
    if (d && !d->textFieldShouldBeginEditing(*this).value_or(true)) return false;
    if (!takeFirstResponder()) return false;
    if (clearsOnBegin_) text_.clear();
    selection_ = {text_.units(), 0};
    if (d) d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    NotificationCenter::post(kTextDidBeginEditingNotification, nullptr, this);
    if (isFirstResponder()) Keyboard::show();
    return true;
}

bool TextField::resignFirstResponder() { return endEditingForced(false); }

bool TextField::endEditingForced(bool force) {
    if (!isFirstResponder()) return true;
    auto keep = shared_from_this();
    auto d = delegate();
    if (!force && d && !d->textFieldShouldEndEditing(*this).value_or(true)) return false;
    releaseFirstResponder();
    if (d) d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    NotificationCenter::post(kTextDidEndEditingNotification, nullptr, this);
    return true;
}

bool TextField::edit(Range range, const std::string& replacement) {
    if (!isFirstResponder() && !becomeFirstResponder()) return false;
    auto keep = shared_from_this();
    if (auto d = delegate(); d && !d->shouldChangeCharactersInRange(*this, range, replacement).value_or(true))
        return false;
    // The delegate may have set the text itself; the range must still fit.
    if (!text_.replace(range, replacement)) return false;
    selection_ = {range.location + utf16Length(replacement), 0};
    textChanged();
    return true;
}

void TextField::textChanged() {
    sendActionsForControlEvents(ControlEventEditingChanged);
    NotificationCenter::post(kTextDidChangeNotification, nullptr, this);
}

bool TextField::insertText(const std::string& text) {
    if (text.empty()) return false;
    if (!isFirstResponder() && !becomeFirstResponder()) return false;
    return edit(selection_, text);
}

bool TextField::deleteBackward() {
    if (!isFirstResponder() && !becomeFirstResponder()) return false;
    Range range = selection_.length > 0 ? selection_ : text_.characterBefore(selection_.location);
    if (range.length == 0) return false;
    return edit(range, "");
}

bool TextField::pressReturn() {
    if (!isFirstResponder()) return false;
    auto keep = shared_from_this();
    std::optional<bool> answer;
    if (auto d = delegate()) answer = d->textFieldShouldReturn(*this);
    if (answer == false) return false;
    sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
    return true;
}

bool TextField::isClearButtonVisible() const {
    if (text_.empty()) return false;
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
    if (auto d = delegate(); d && !d->textFieldShouldClear(*this).value_or(true)) return false;
    text_.clear();
    selection_ = {0, 0};
    textChanged();
    return true;
}

bool TextField::handleTap(Point) {
    if (isEnabled()) becomeFirstResponder();
    return true;  // a disabled field swallows the touch like any control
}

std::optional<std::string> TextField::displayedText() const {
    if (!text_.empty()) {
        if (!secure_) return text_.str();
        std::string dots;
        for (size_t i = 0, n = characters(text_.str()).size(); i < n; ++i) dots += "\xE2\x80\xA2";  // "•"
        return dots;
    }
    if (!placeholder_.empty()) return placeholder_;
    return std::nullopt;
}

std::string TextField::describeState() const {
    std::string s = Control::describeState();
    auto add = [&](const char* part) { s += s.empty() ? part : std::string(" ") + part; };
    if (isEditing()) add("editing");
    if (secure_) add("secure");
    if (text_.empty() && !placeholder_.empty()) add("placeholder");
    return s;
}

}  // namespace platform
