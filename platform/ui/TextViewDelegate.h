#pragma once

#include <optional>
#include <string>

#include "platform/core/Range.h"

namespace platform {

class TextView;

// A text view's delegate; std::nullopt from a question means "not answered"
// (the view then allows), as with TextFieldDelegate.
class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual std::optional<bool> textViewShouldBeginEditing(TextView&) { return std::nullopt; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual std::optional<bool> textViewShouldEndEditing(TextView&) { return std::nullopt; }
    virtual void textViewDidEndEditing(TextView&) {}
    // `range` is in UTF-16 units of the current text.
    virtual std::optional<bool> shouldChangeTextInRange(TextView&, Range range, const std::string& replacement) {
        (void)range;
        (void)replacement;
        return std::nullopt;
    }
    virtual void textViewDidChange(TextView&) {}
};

}  // namespace platform
