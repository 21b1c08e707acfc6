#pragma once

#include <cstdint>
#include <optional>

namespace platform {

class AlertView;

// An alert's delegate. Notices default to doing nothing; the one question
// answers std::nullopt by default, meaning "not answered".
class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    // A button was tapped; the alert is still the visible one.
    virtual void alertViewClickedButtonAtIndex(AlertView&, int64_t buttonIndex) { (void)buttonIndex; }
    virtual void willPresentAlertView(AlertView&) {}
    virtual void didPresentAlertView(AlertView&) {}
    virtual void alertViewWillDismissWithButtonIndex(AlertView&, int64_t buttonIndex) { (void)buttonIndex; }
    // The alert is gone from the screen.
    virtual void alertViewDidDismissWithButtonIndex(AlertView&, int64_t buttonIndex) { (void)buttonIndex; }
    // Whether the first button after the cancel button may be tapped (checked
    // after each edit in a text-input alert). Unanswered: yes.
    virtual std::optional<bool> alertViewShouldEnableFirstOtherButton(AlertView&) { return std::nullopt; }
};

}  // namespace platform
