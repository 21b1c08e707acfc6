#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace platform {

enum class AlertViewStyle { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

// A modal alert. show() puts it on top of the process's stack of shown alerts;
// a button tap takes it off and tells the delegate the button's index. The
// cancel button, when there is one, is index 0 and the others follow in order.
// Main thread only; show() from another thread is moved to the main queue.
class AlertView : public View {
public:
    AlertView() = default;
    static std::shared_ptr<AlertView> initWithTitle(std::optional<std::string> title,
                                                    std::optional<std::string> message,
                                                    std::weak_ptr<AlertViewDelegate> delegate = {},
                                                    std::optional<std::string> cancelButtonTitle = std::nullopt,
                                                    std::vector<std::string> otherButtonTitles = {});

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> t) { title_ = std::move(t); }
    const std::optional<std::string>& message() const { return message_; }
    void setMessage(std::optional<std::string> m) { message_ = std::move(m); }
    std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<AlertViewDelegate> d) { delegate_ = std::move(d); }

    AlertViewStyle alertViewStyle() const { return style_; }
    // Makes the text fields the style asks for (new ones each time).
    void setAlertViewStyle(AlertViewStyle style);
    // The text fields of the input styles; nullptr past their number.
    std::shared_ptr<TextField> textFieldAtIndex(size_t index) const;

    int64_t addButtonWithTitle(std::string title);
    int64_t numberOfButtons() const { return static_cast<int64_t>(buttons_.size()); }
    std::optional<std::string> buttonTitleAtIndex(int64_t index) const;
    const std::vector<std::string>& buttonTitles() const { return buttons_; }
    int64_t cancelButtonIndex() const { return cancelIndex_; }
    int64_t firstOtherButtonIndex() const;
    // Whether the first other button may be tapped now (the delegate's answer).
    bool isFirstOtherButtonEnabled();

    void show();
    bool isVisible() const;
    // A tap on a button of the visible alert: the delegate hears clicked, will
    // dismiss, then (the alert gone) did dismiss. False when the alert is not
    // shown, the index is out of range or the button is disabled.
    bool tapButton(int64_t index);
    bool tapButton(const std::string& title);
    // Dismissal from code: the delegate hears will and did dismiss, not clicked.
    void dismissWithClickedButtonIndex(int64_t index, bool animated = true);

    // The top of the shown alerts, or nullptr.
    static std::shared_ptr<AlertView> visibleAlert();
    static std::vector<std::shared_ptr<AlertView>> shownAlerts();
    // Drops every shown alert without telling anyone; for a fresh test.
    static void resetForTests();

    std::string className() const override { return "AlertView"; }
    std::optional<std::string> displayedText() const override;
    std::string describeState() const override;

private:
    void dismiss(int64_t index, bool clicked);

    std::optional<std::string> title_;
    std::optional<std::string> message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    std::vector<std::string> buttons_;
    int64_t cancelIndex_ = -1;
    AlertViewStyle style_ = AlertViewStyle::Default;
    std::vector<std::shared_ptr<TextField>> fields_;
};

}  // namespace platform
