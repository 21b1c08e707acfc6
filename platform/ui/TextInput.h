#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Range.h"

namespace platform {

class View;

// What text fields and text views share: the one first responder of the
// process (the input the keyboard types into) and keyboard editing in UTF-16
// units. Becoming first responder raises the keyboard; resigning it, with no
// other input taking over, lowers it.
class TextInput {
public:
    virtual ~TextInput() = default;

    virtual bool becomeFirstResponder() = 0;
    // Asks the delegate whether editing may end; returns whether it ended.
    virtual bool resignFirstResponder() = 0;
    bool isFirstResponder() const;

    // Keyboard input, as the keys send it, each through the delegate. A text
    // input that is not first responder is focused first (as a finger would tap
    // it); when it refuses, nothing is typed and the answer is false.
    // One insertion (a key, a paste, a word chosen from an input method):
    virtual bool insertText(const std::string& text) = 0;
    // One character after another, as someone typing on the keys.
    bool typeText(const std::string& text);
    // Deletes the selection, else the character before the cursor (a surrogate
    // pair or an emoji sequence goes whole).
    virtual bool deleteBackward() = 0;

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
    virtual View& inputView() = 0;
    // Resigns; with `force`, without asking the delegate.
    virtual bool endEditingForced(bool force) = 0;

    // Becomes the first responder, resigning the one before without lowering
    // the keyboard (the caller raises it once its own notices have gone out).
    // False when the one before refuses to resign.
    bool takeFirstResponder();
    // Gives up first responder; lowers the keyboard unless another input takes over.
    void releaseFirstResponder();
    // For destructors: an input that goes away stops being first responder.
    void forgetIfFirstResponder();
};

}  // namespace platform
