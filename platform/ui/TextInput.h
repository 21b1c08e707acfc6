#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Range.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/EditableText.h"
#include "platform/ui/TextAlignment.h"
#include "platform/ui/TextInputTraits.h"

namespace platform {

class View;

// What text fields and text views share: the one first responder of the
// process (the input the keyboard types into), the text with its look and
// keyboard, and keyboard editing in UTF-16 units. Becoming first responder
// raises the keyboard; resigning it, with no other input taking over, lowers it.
// Each input answers the steps of editing through its own delegate (the hooks
// below); the steps themselves, and their order, are the same for both.
class TextInput {
public:
    // `view` is the input itself, as a view.
    explicit TextInput(View& view) : view_(view) {}
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;
    virtual ~TextInput() = default;

    const std::string& text() const { return text_.str(); }
    // From code: no delegate is asked and nothing is told; the cursor goes to the end.
    void setText(std::string text);
    const Font& font() const { return font_; }
    void setFont(Font f) { font_ = std::move(f); }
    Color textColor() const { return textColor_; }
    void setTextColor(Color c) { textColor_ = c; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { alignment_ = a; }
    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType k) { keyboardType_ = k; }
    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType r) { returnKeyType_ = r; }
    // The selection in UTF-16 units; an empty one is the cursor.
    Range selectedRange() const { return selection_; }

    bool becomeFirstResponder();
    // Asks the delegate whether editing may end; returns whether it ended.
    bool resignFirstResponder();
    bool isFirstResponder() const;

    // Keyboard input, as the keys send it, each through the delegate. A text
    // input that is not first responder is focused first (as a finger would tap
    // it); when it refuses, nothing is typed and the answer is false.
    // One insertion (a key, a paste, a word chosen from an input method):
    bool insertText(const std::string& text);
    // One character after another, as someone typing on the keys.
    bool typeText(const std::string& text);
    // Deletes the selection, else the character before the cursor (a surrogate
    // pair or an emoji sequence goes whole).
    bool deleteBackward();

    // The first responder, when there is one.
    static std::shared_ptr<View> firstResponder();
    static TextInput* firstResponderInput();
    // Ends editing in `root` or below it; `force` ends it whatever the delegate says.
    // Returns whether nothing there is editing any more.
    static bool endEditing(View& root, bool force);
    // Nobody first responder and the keyboard down, without callbacks; for a fresh test.
    static void resetForTests();

    // The user-perceived characters of a text: a code point with the marks,
    // joiners, variation selectors and skin tones that follow it.
    static std::vector<std::string> characters(std::string_view text);

protected:
    // Whether editing can begin at all (an enabled field, an editable view).
    virtual bool canBeginEditing() const = 0;
    // The delegate's part in each step. Questions it does not answer allow.
    virtual bool shouldBeginEditing() = 0;
    // Told once this input is first responder, before the keyboard goes up.
    virtual void didBeginEditing() = 0;
    // Whether editing ends; with `force` it ends whatever the answer.
    virtual bool shouldEndEditing(bool force) = 0;
    virtual void didEndEditing() = 0;
    // `range` is in UTF-16 units of the current text.
    virtual bool shouldChangeText(Range range, const std::string& replacement) = 0;
    // After an accepted keyboard edit.
    virtual void didChangeText() = 0;

    // Kept inside the text.
    void setSelectedRange(Range r);
    // Resigns; with `force`, whatever the delegate says.
    bool endEditingForced(bool force);
    // For destructors: an input that goes away stops being first responder.
    void forgetIfFirstResponder();

private:
    // Becomes the first responder, resigning the one before without lowering
    // the keyboard (the caller raises it once its own notices have gone out).
    // False when the one before refuses to resign.
    bool takeFirstResponder();
    // Gives up first responder; lowers the keyboard unless another input takes over.
    void releaseFirstResponder();
    // Runs one edit through the delegate; true when applied.
    bool edit(Range range, const std::string& replacement);

    View& view_;
    EditableText text_;
    Font font_;
    Color textColor_ = Color::blackColor();
    TextAlignment alignment_ = TextAlignment::Left;
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    Range selection_;
};

}  // namespace platform
