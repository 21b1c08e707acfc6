/*
 * The text view's answers to TextInput's editing hooks. Each question goes to the weakly held
 * delegate, where an absent delegate or std::nullopt allows. Unlike the text field, it sends no
 * control events and no begin or end notifications: only changes post a notification. A forced end
 * still asks the delegate, and a read-only view does not take taps.
 */
#include "platform/ui/TextView.h"

#include "platform/core/NotificationCenter.h"

namespace platform {

TextView::TextView(Rect frame) : View(frame), TextInput(static_cast<View&>(*this)) {
    // This replaces TextInput's default font with 12-point system text.
    setFont(Font::systemFontOfSize(12));
}

TextView::~TextView() { forgetIfFirstResponder(); }

bool TextView::shouldBeginEditing() {
    auto d = delegate();
    return !d || d->textViewShouldBeginEditing(*this).value_or(true);
}

void TextView::didBeginEditing() {
    if (auto d = delegate()) d->textViewDidBeginEditing(*this);
}

bool TextView::shouldEndEditing(bool force) {
    auto d = delegate();
    // Forced, the delegate is still asked (it may tidy up), but cannot refuse.
    bool allowed = !d || d->textViewShouldEndEditing(*this).value_or(true);
    return allowed || force;
}

void TextView::didEndEditing() {
    if (auto d = delegate()) d->textViewDidEndEditing(*this);
}

bool TextView::shouldChangeText(Range range, const std::string& replacement) {
    auto d = delegate();
    return !d || d->shouldChangeTextInRange(*this, range, replacement).value_or(true);
}

void TextView::didChangeText() {
    if (auto d = delegate()) d->textViewDidChange(*this);
    // The delegate is told first, then the notification is posted.
    NotificationCenter::post(kTextDidChangeNotification, nullptr, this);
}

bool TextView::handleTap(Point) {
    // A read-only view leaves the tap for others. An editable one takes it even when the delegate
    // refuses to begin.
    if (!editable_) return false;
    becomeFirstResponder();
    return true;
}

std::optional<std::string> TextView::displayedText() const {
    if (text().empty()) return std::nullopt;
    return text();
}

std::string TextView::describeState() const {
    // The forms are "", "editing", "read-only", and "editing read-only" when editing is turned off
    // during focus.
    std::string s = isFirstResponder() ? "editing" : "";
    if (!editable_) s += s.empty() ? "read-only" : " read-only";
    return s;
}

}  // namespace platform
