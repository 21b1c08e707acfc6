#pragma once

#include <optional>
#include <string>

#include "platform/core/Range.h"

namespace platform {

class TextField;

// A text field's delegate. The questions answer std::optional<bool>: the
// default std::nullopt means the delegate does not answer that question, and
// the field does what it does without a delegate (allow). The notices are plain.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual std::optional<bool> textFieldShouldBeginEditing(TextField&) { return std::nullopt; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual std::optional<bool> textFieldShouldEndEditing(TextField&) { return std::nullopt; }
    virtual void textFieldDidEndEditing(TextField&) {}
    // `range` is in UTF-16 units of the current text.
    virtual std::optional<bool> shouldChangeCharactersInRange(TextField&, Range range, const std::string& replacement) {
        (void)range;
        (void)replacement;
        return std::nullopt;
    }
    virtual std::optional<bool> textFieldShouldClear(TextField&) { return std::nullopt; }
    virtual std::optional<bool> textFieldShouldReturn(TextField&) { return std::nullopt; }
};

}  // namespace platform
