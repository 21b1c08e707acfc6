#pragma once

#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/TextFieldDelegate.h"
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

    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string p) { placeholder_ = std::move(p); }
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool s) { secure_ = s; }
    TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(TextFieldViewMode m) { clearButtonMode_ = m; }
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle b) { borderStyle_ = b; }
    bool clearsOnBeginEditing() const { return clearsOnBegin_; }
    void setClearsOnBeginEditing(bool c) { clearsOnBegin_ = c; }

    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TextFieldDelegate> d) { delegate_ = std::move(d); }

    bool isEditing() const { return isFirstResponder(); }
    using TextInput::setSelectedRange;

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
    bool canBeginEditing() const override { return isEnabled(); }
    bool shouldBeginEditing() override;
    void didBeginEditing() override;
    bool shouldEndEditing(bool force) override;
    void didEndEditing() override;
    bool shouldChangeText(Range range, const std::string& replacement) override;
    void didChangeText() override;

private:
    std::string placeholder_;
    bool secure_ = false;
    TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    bool clearsOnBegin_ = false;
    std::weak_ptr<TextFieldDelegate> delegate_;
};

}  // namespace platform
