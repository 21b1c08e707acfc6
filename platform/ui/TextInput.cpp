/*
 * Implements the shared editing machinery around one process-wide record of the first responder: a
 * weak view plus the raw input pointer. Becoming first responder, resigning, editing and
 * destruction all read or reset that record. An edit runs in a fixed order: focus if needed, ask
 * the subclass hook, apply the change to the UTF-16 text, move the cursor, then tell. The keyboard
 * goes up on begin and down on release, unless the switching flag shows another input is taking
 * over. The file also decodes UTF-8 and groups code points into user-perceived characters for
 * typing.
 */
#include "platform/ui/TextInput.h"

#include <algorithm>

#include "platform/core/Foundation.h"
#include "platform/ui/EditableText.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace platform {

namespace {

// The view is held weakly, so a destroyed view makes isFirstResponder false even before the input
// pointer is cleared. The input pointer is only compared by address.
struct Current {
    std::weak_ptr<View> view;
    TextInput* input = nullptr;
    bool switching = false;  // another input is taking over: the keyboard stays up
};
Current gCurrent;

// The code point at `at` and the bytes it takes. An ill-formed sequence reads
// as U+FFFD for each of its maximal parts, as ICU's conversion reads it.
char32_t decodeAt(std::string_view text, size_t at, size_t& length) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
    // lo and hi narrow the second byte's range. An E0 lead needs A0..BF and an ED lead needs
    // 80..9F, which rejects overlong forms, surrogates and values above U+10FFFF. On failure,
    // length covers only the valid prefix: with E2 82 41, the result is U+FFFD with length 2, and
    // 41 decodes next. A stray continuation byte, C0, C1 or F5..FF each give one U+FFFD of length
    // 1.
    const unsigned char lead = byte(0);
    length = 1;
    if (lead < 0x80) return lead;
    size_t n;
    char32_t c;
    unsigned char lo = 0x80, hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        c = lead & 0x0F;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        c = lead & 0x07;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        return 0xFFFD;
    }
    for (size_t i = 1; i < n; ++i) {
        if (at + i >= text.size()) return 0xFFFD;
        const unsigned char b = byte(i);
        if (b < (i == 1 ? lo : 0x80) || b > (i == 1 ? hi : 0xBF)) return 0xFFFD;
        c = c << 6 | (b & 0x3F);
        length = i + 1;
    }
    return c;
}

// Hands each user-perceived character of `text` to `each`, in order, as it
// walks: typing a long text never holds all its characters at once.
template <typename Each>
void eachCharacter(std::string_view text, Each each) {
    using Rules = EditableText;
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string current;
    bool joinNext = false;
    bool openFlag = false;  // a regional indicator waiting for its pair
    for (size_t at = 0; at < text.size();) {
        size_t length = 1;
        const char32_t c = decodeAt(text, at, length);
        // Ill-formed bytes are replaced by U+FFFD's UTF-8 bytes, so each character handed on is
        // valid UTF-8.
        const std::string_view bytes = c == 0xFFFD ? kReplacement : text.substr(at, length);
        at += length;
        const bool pairsFlag = openFlag && Rules::isRegionalIndicator(c);
        // A zero-width joiner glues the next code point to the current character. A regional
        // indicator pairs with an open one, and openFlag is then cleared: four indicators in a row
        // make two characters, not one.
        if (!current.empty() && (joinNext || Rules::joinsPrevious(c) || pairsFlag)) {
            current += bytes;
            joinNext = c == 0x200D;
            openFlag = false;
            continue;
        }
        if (!current.empty()) each(current);
        current.assign(bytes);
        joinNext = false;
        openFlag = Rules::isRegionalIndicator(c);
    }
    if (!current.empty()) each(current);
}

}  // namespace

void TextInput::setText(std::string text) {
    text_.assign(std::move(text));
    // The cursor goes to the end in UTF-16 units. For example, "a" followed by an astral emoji is
    // 3 units, giving {3,0}.
    selection_ = {text_.units(), 0};
}

void TextInput::setSelectedRange(Range r) {
    size_t len = text_.units();
    // The location is clamped first, so len - location cannot underflow. With 5 units, {7,3}
    // becomes {5,0} and {3,10} becomes {3,2}.
    r.location = std::min(r.location, len);
    r.length = std::min(r.length, len - r.location);
    selection_ = r;
}

bool TextInput::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBeginEditing()) return false;
    // This keeps the view alive through the delegate callbacks. The keyboard rises only if
    // didBeginEditing left this input first responder.
    auto keep = view_.shared_from_this();
    if (!shouldBeginEditing()) return false;
    if (!takeFirstResponder()) return false;
    selection_ = {text_.units(), 0};
    didBeginEditing();
    if (isFirstResponder()) Keyboard::show();
    return true;
}

bool TextInput::resignFirstResponder() { return endEditingForced(false); }

bool TextInput::endEditingForced(bool force) {
    if (!isFirstResponder()) return true;
    auto keep = view_.shared_from_this();
    // Release comes before didEndEditing. The delegate then sees the input no longer first
    // responder, and the keyboard is already down unless another input is switching in.
    if (!shouldEndEditing(force)) return false;
    releaseFirstResponder();
    didEndEditing();
    return true;
}

bool TextInput::edit(Range range, const std::string& replacement) {
    if (!isFirstResponder() && !becomeFirstResponder()) return false;
    auto keep = view_.shared_from_this();
    if (!shouldChangeText(range, replacement)) return false;
    // The delegate may have set the text itself; the range must still fit.
    if (!text_.replace(range, replacement)) return false;
    // The cursor lands after the replacement: range {2,3} with "ab" gives {4,0}.
    selection_ = {range.location + utf16Length(replacement), 0};
    didChangeText();
    return true;
}

bool TextInput::insertText(const std::string& text) {
    // An empty insertion is refused before focusing, so it never raises the keyboard.
    if (text.empty()) return false;
    if (!isFirstResponder() && !becomeFirstResponder()) return false;
    return edit(selection_, text);
}

bool TextInput::deleteBackward() {
    if (!isFirstResponder() && !becomeFirstResponder()) return false;
    Range range = selection_.length > 0 ? selection_ : text_.characterBefore(selection_.location);
    // With no selection and nothing before the cursor, nothing is asked and false is returned.
    if (range.length == 0) return false;
    return edit(range, "");
}

bool TextInput::isFirstResponder() const { return gCurrent.input == this && !gCurrent.view.expired(); }

// This returns the input only while its view is alive.
std::shared_ptr<View> TextInput::firstResponder() { return gCurrent.input ? gCurrent.view.lock() : nullptr; }

TextInput* TextInput::firstResponderInput() { return firstResponder() ? gCurrent.input : nullptr; }

bool TextInput::endEditing(View& root, bool force) {
    auto view = firstResponder();
    // Nothing editing under root already counts as ended.
    if (!view || !view->isDescendantOf(&root)) return true;
    return gCurrent.input->endEditingForced(force);
}

void TextInput::resetForTests() {
    gCurrent = {};
    ViewController::dropFirstResponder();
    Keyboard::reset();
}

std::vector<std::string> TextInput::characters(std::string_view text) {
    std::vector<std::string> out;
    eachCharacter(text, [&](const std::string& character) { out.push_back(character); });
    return out;
}

bool TextInput::typeText(const std::string& text) {
    const std::string keys = text;  // the caller's text may be the one being typed into
    bool all = true;
    // insertText runs before && so every character is tried after a refusal. Refusing "b" in "abc"
    // types "ac" and returns false.
    eachCharacter(keys, [&](const std::string& character) { all = insertText(character) && all; });
    return all;
}

bool TextInput::takeFirstResponder() {
    if (isFirstResponder()) return true;
    if (auto before = firstResponderInput()) {
        // The flag makes the old input's release skip hiding the keyboard. If the old input
        // refuses to resign, this input does not take over.
        gCurrent.switching = true;
        bool resigned = before->resignFirstResponder();
        gCurrent.switching = false;
        if (!resigned) return false;
    }
    gCurrent.view = view_.weak_from_this();
    gCurrent.input = this;
    // One first responder: a screen holding it lets go.
    ViewController::dropFirstResponder();
    return true;
}

void TextInput::releaseFirstResponder() {
    if (gCurrent.input != this) return;
    // The flag is read before the record is cleared.
    bool switching = gCurrent.switching;
    gCurrent.view.reset();
    gCurrent.input = nullptr;
    if (!switching) Keyboard::hide();
}

void TextInput::forgetIfFirstResponder() {
    if (gCurrent.input != this) return;
    // This clears the whole record, including the switching flag, and hides the keyboard without
    // callbacks.
    gCurrent = {};
    Keyboard::hide();
}

}  // namespace platform
