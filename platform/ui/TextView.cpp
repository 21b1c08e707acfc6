#include "platform/ui/TextView.h"

#include "platform/core/Foundation.h"
#include "platform/ui/Keyboard.h"
#include "platform/core/NotificationCenter.h"

namespace platform {

TextView::TextView(Rect frame) : View(frame) {}

TextView::~TextView() { forgetIfFirstResponder(); }

void TextView::setText(std::string text) {
    text_.assign(std::move(text));
    selection_ = {text_.units(), 0};
}

bool TextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!editable_) return false;
    auto keep = shared_from_this();
    auto d = delegate();
    if (d && !d->textViewShouldBeginEditing(*this).value_or(true)) return false;
    if (!takeFirstResponder()) return false;
    selection_ = {text_.units(), 0};
    if (d) d->textViewDidBeginEditing(*this);
    if (isFirstResponder()) Keyboard::show();
    return true;
}

bool TextView::resignFirstResponder() { return endEditingForced(false); }

bool TextView::endEditingForced(bool force) {
    if (!isFirstResponder()) return true;
    auto keep = shared_from_this();
    auto d = delegate();
    // Forced, the delegate is still asked (it may tidy up), but cannot refuse.
    if (d && !d->textViewShouldEndEditing(*this).value_or(true) && !force) return false;
    releaseFirstResponder();
    if (d) d->textViewDidEndEditing(*this);
    return true;
}

bool TextView::edit(Range range, const std::string& replacement) {
    if (!isFirstResponder() && !becomeFirstResponder()) return false;
    auto keep = shared_from_this();
    auto d = delegate();
    if (d && !d->shouldChangeTextInRange(*this, range, replacement).value_or(true)) return false;
    if (!text_.replace(range, replacement)) return false;
    selection_ = {range.location + utf16Length(replacement), 0};
    if (d) d->textViewDidChange(*this);
    NotificationCenter::post(kTextDidChangeNotification, nullptr, this);
    return true;
}

bool TextView::insertText(const std::string& text) {
    if (text.empty()) return false;
    if (!isFirstResponder() && !becomeFirstResponder()) return false;
    return edit(selection_, text);
}

bool TextView::deleteBackward() {
    if (!isFirstResponder() && !becomeFirstResponder()) return false;
    Range range = selection_.length > 0 ? selection_ : text_.characterBefore(selection_.location);
    if (range.length == 0) return false;
    return edit(range, "");
}

bool TextView::handleTap(Point) {
    if (!editable_) return false;
    becomeFirstResponder();
    return true;
}

std::optional<std::string> TextView::displayedText() const {
    if (text_.empty()) return std::nullopt;
    return text_.str();
}

std::string TextView::describeState() const {
    std::string s = isFirstResponder() ? "editing" : "";
    if (!editable_) s += s.empty() ? "read-only" : " read-only";
    return s;
}

}  // namespace platform
