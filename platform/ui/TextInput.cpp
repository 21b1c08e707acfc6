#include "platform/ui/TextInput.h"

#include <mutex>

#include "platform/core/Foundation.h"
#include "platform/ui/EditableText.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace platform {

namespace {

struct Current {
    std::weak_ptr<View> view;
    TextInput* input = nullptr;
    bool switching = false;  // another input is taking over: the keyboard stays up
};
Current gCurrent;

std::u32string toCodePoints(std::string_view text) {
    std::u16string u16 = toUtf16(text);
    std::u32string out;
    for (size_t i = 0; i < u16.size(); ++i) {
        char32_t c = u16[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < u16.size() && u16[i + 1] >= 0xDC00 && u16[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (u16[++i] - 0xDC00);
        out.push_back(c);
    }
    return out;
}

std::string toUtf8(char32_t c) {
    std::u16string u;
    if (c >= 0x10000) {
        c -= 0x10000;
        u.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        u.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
        u.push_back(static_cast<char16_t>(c));
    }
    return fromUtf16(u);
}

}  // namespace

bool TextInput::isFirstResponder() const { return gCurrent.input == this && !gCurrent.view.expired(); }

std::shared_ptr<View> TextInput::firstResponder() { return gCurrent.input ? gCurrent.view.lock() : nullptr; }

TextInput* TextInput::firstResponderInput() { return firstResponder() ? gCurrent.input : nullptr; }

bool TextInput::endEditing(View& root, bool force) {
    auto view = firstResponder();
    if (!view || !view->isDescendantOf(&root)) return true;
    return gCurrent.input->endEditingForced(force);
}

void TextInput::resetForTests() {
    gCurrent = {};
    ViewController::dropFirstResponder();
    Keyboard::reset();
}

std::vector<std::string> TextInput::characters(std::string_view text) {
    using Rules = EditableText;
    std::vector<std::string> out;
    auto cps = toCodePoints(text);
    bool joinNext = false;
    bool openFlag = false;  // a regional indicator waiting for its pair
    for (char32_t c : cps) {
        bool pairsFlag = openFlag && Rules::isRegionalIndicator(c);
        if (!out.empty() && (joinNext || Rules::joinsPrevious(c) || pairsFlag)) {
            out.back() += toUtf8(c);
            joinNext = c == 0x200D;
            openFlag = false;
            continue;
        }
        out.push_back(toUtf8(c));
        joinNext = false;
        openFlag = Rules::isRegionalIndicator(c);
    }
    return out;
}

bool TextInput::typeText(const std::string& text) {
    bool all = true;
    for (auto& ch : characters(text)) all = insertText(ch) && all;
    return all;
}

bool TextInput::takeFirstResponder() {
    if (isFirstResponder()) return true;
    if (auto before = firstResponderInput()) {
        gCurrent.switching = true;
        bool resigned = before->resignFirstResponder();
        gCurrent.switching = false;
        if (!resigned) return false;
    }
    gCurrent.view = inputView().weak_from_this();
    gCurrent.input = this;
    // One first responder: a screen holding it lets go.
    ViewController::dropFirstResponder();
    return true;
}

void TextInput::releaseFirstResponder() {
    if (gCurrent.input != this) return;
    bool switching = gCurrent.switching;
    gCurrent.view.reset();
    gCurrent.input = nullptr;
    if (!switching) Keyboard::hide();
}

void TextInput::forgetIfFirstResponder() {
    if (gCurrent.input != this) return;
    gCurrent = {};
    Keyboard::hide();
}

}  // namespace platform
