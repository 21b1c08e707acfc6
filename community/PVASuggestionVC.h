#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kit/PBBaseVC.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TextViewDelegate.h"

// Feedback: a free text sent to the server ("v1/user/feedback"); the success
// alert's button goes back to the tab bar with the menu open.
class PVASuggestionVC : public PBBaseVC,
                        public platform::TextViewDelegate,
                        public platform::GestureRecognizerDelegate,
                        public platform::AlertViewDelegate {
public:
    // Inside contentView.
    static constexpr int64_t kTextViewTag = 12306;
    static constexpr int64_t kPlaceholderTag = 2304;

    std::shared_ptr<platform::View> navView() const { return navView_; }
    std::shared_ptr<platform::View> contentView() const { return contentView_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void clickBackBtn();
    void clickSuggestBtn();
    // Checks the text and sends it; `isRepeat` marks the one repeat after a renewal.
    void feedback(bool isRepeat = false);

    // platform::TextViewDelegate: keeps the placeholder right.
    std::optional<bool> textViewShouldBeginEditing(platform::TextView& textView) override;
    std::optional<bool> shouldChangeTextInRange(platform::TextView& textView, platform::Range range,
                                                const std::string& replacement) override;
    void textViewDidChange(platform::TextView& textView) override;
    std::optional<bool> textViewShouldEndEditing(platform::TextView& textView) override;

    // platform::GestureRecognizerDelegate: taps on input rows or web pages do not end editing.
    std::optional<bool> gestureRecognizerShouldBegin(platform::GestureRecognizer& recognizer) override;
    std::optional<bool> gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer& recognizer,
                                                            platform::View& touched) override;

    // The success alert.
    void alertViewClickedButtonAtIndex(platform::AlertView& alert, int64_t buttonIndex) override;

    std::string className() const override { return "PVASuggestionVC"; }

private:
    std::shared_ptr<PVASuggestionVC> self();
    std::shared_ptr<platform::View> createNavigationView();
    std::shared_ptr<platform::View> createContentView();
    void addKeyboardObservers();
    void removeKeyboardObservers();
    std::shared_ptr<platform::TextView> textView() const;
    void showPlaceholder(bool shown);

    std::shared_ptr<platform::View> navView_;
    std::shared_ptr<platform::View> contentView_;
    // One tap recogniser, however often the screen appears.
    bool tapAttached_ = false;
};
