#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Font.h"
#include "platform/ui/TextAlignment.h"
#include "platform/ui/EditableText.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextInputTraits.h"
#include "platform/ui/TextViewDelegate.h"
#include "platform/ui/View.h"

namespace platform {

// Several lines of editable text. Keyboard edits go through the delegate as in
// TextField; the return key types a line break. Accepted edits tell the
// delegate textViewDidChange and post kTextDidChangeNotification.
class TextView : public View, public TextInput {
public:
    static constexpr const char* kTextDidChangeNotification = "TextViewTextDidChangeNotification";

    explicit TextView(Rect frame = {});
    static std::shared_ptr<TextView> create(Rect frame = {}) { return std::make_shared<TextView>(frame); }
    ~TextView() override;

    const std::string& text() const { return text_.str(); }
    void setText(std::string text);
    const Font& font() const { return font_; }
    void setFont(Font f) { font_ = std::move(f); }
    Color textColor() const { return textColor_; }
    void setTextColor(Color c) { textColor_ = c; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { alignment_ = a; }
    bool isEditable() const { return editable_; }
    void setEditable(bool e) { editable_ = e; }
    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType k) { keyboardType_ = k; }
    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType r) { returnKeyType_ = r; }
    Range selectedRange() const { return selection_; }

    std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TextViewDelegate> d) { delegate_ = std::move(d); }

    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool insertText(const std::string& text) override;
    bool deleteBackward() override;
    // The return key: a line break through the delegate.
    bool pressReturn() { return insertText("\n"); }

    bool handleTap(Point p) override;
    std::string className() const override { return "TextView"; }
    std::optional<std::string> displayedText() const override;
    std::string describeState() const override;

protected:
    View& inputView() override { return *this; }
    bool endEditingForced(bool force) override;

private:
    bool edit(Range range, const std::string& replacement);

    EditableText text_;
    Font font_ = Font::systemFontOfSize(12);
    Color textColor_ = Color::blackColor();
    TextAlignment alignment_ = TextAlignment::Left;
    bool editable_ = true;
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    Range selection_;
    std::weak_ptr<TextViewDelegate> delegate_;
};

}  // namespace platform
