#pragma once

#include <memory>
#include <string>

#include "platform/ui/TextInput.h"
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

    bool isEditable() const { return editable_; }
    void setEditable(bool e) { editable_ = e; }

    std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TextViewDelegate> d) { delegate_ = std::move(d); }

    // The return key: a line break through the delegate.
    bool pressReturn() { return insertText("\n"); }

    bool handleTap(Point p) override;
    std::string className() const override { return "TextView"; }
    std::optional<std::string> displayedText() const override;
    std::string describeState() const override;

protected:
    bool canBeginEditing() const override { return editable_; }
    bool shouldBeginEditing() override;
    void didBeginEditing() override;
    bool shouldEndEditing(bool force) override;
    void didEndEditing() override;
    bool shouldChangeText(Range range, const std::string& replacement) override;
    void didChangeText() override;

private:
    bool editable_ = true;
    std::weak_ptr<TextViewDelegate> delegate_;
};

}  // namespace platform
