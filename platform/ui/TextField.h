#pragma once

#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/graphics/Font.h"
#include "platform/ui/TextAlignment.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/EditableText.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextInputTraits.h"

namespace platform {

// One line of editable text. Every keyboard edit asks the delegate first; a
// refused edit changes nothing. Accepted edits send EditingChanged and post
// kTextDidChangeNotification; setText() from code does neither, as on the platform.
class TextField : public Control, public TextInput {
public:
    static constexpr const char* kTextDidBeginEditingNotification = "TextFieldTextDidBeginEditingNotification";
    static constexpr const char* kTextDidChangeNotification = "TextFieldTextDidChangeNotification";
    static constexpr const char* kTextDidEndEditingNotification = "TextFieldTextDidEndEditingNotification";

    explicit TextField(Rect frame = {});
    static std::shared_ptr<TextField> create(Rect frame = {}) { return std::make_shared<TextField>(frame); }
    ~TextField() override;

    const std::string& text() const { return text_.str(); }
    void setText(std::string text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string p) { placeholder_ = std::move(p); }
    const Font& font() const { return font_; }
    void setFont(Font f) { font_ = std::move(f); }
    Color textColor() const { return textColor_; }
    void setTextColor(Color c) { textColor_ = c; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { alignment_ = a; }
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool s) { secure_ = s; }
    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType k) { keyboardType_ = k; }
    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType r) { returnKeyType_ = r; }
    TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(TextFieldViewMode m) { clearButtonMode_ = m; }
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle b) { borderStyle_ = b; }
    bool clearsOnBeginEditing() const { return clearsOnBegin_; }
    void setClearsOnBeginEditing(bool c) { clearsOnBegin_ = c; }

    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TextFieldDelegate> d) { delegate_ = std::move(d); }

    bool isEditing() const { return isFirstResponder(); }
    // The selection in UTF-16 units; an empty one is the cursor. Kept inside the text.
    Range selectedRange() const { return selection_; }
    void setSelectedRange(Range r);

    // TextInput.
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool insertText(const std::string& text) override;
    bool deleteBackward() override;

    // The return key: asks textFieldShouldReturn; unless refused, sends
    // EditingDidEndOnExit. The keyboard stays up unless someone resigns.
    // Returns the delegate's answer (true when unanswered).
    bool pressReturn();
    // The clear button, where the mode shows it now: asks textFieldShouldClear,
    // then empties the text and sends EditingChanged. Returns whether it cleared.
    bool tapClearButton();
    bool isClearButtonVisible() const;

    // A tap focuses the field.
    bool handleTap(Point p) override;
    std::string className() const override { return "TextField"; }
    // The text as shown (secure text as dots), else the placeholder.
    std::optional<std::string> displayedText() const override;
    std::string describeState() const override;

protected:
    View& inputView() override { return *this; }
    bool endEditingForced(bool force) override;

private:
    // Runs one edit through the delegate; true when applied.
    bool edit(Range range, const std::string& replacement);
    void textChanged();

    EditableText text_;
    std::string placeholder_;
    Font font_;
    Color textColor_ = Color::blackColor();
    TextAlignment alignment_ = TextAlignment::Left;
    bool secure_ = false;
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    bool clearsOnBegin_ = false;
    Range selection_;
    std::weak_ptr<TextFieldDelegate> delegate_;
};

}  // namespace platform
