/*
 * Shows the title as the bar's text, or none when empty.
 */
#include "platform/ui/NavigationBar.h"

namespace platform {

std::optional<std::string> NavigationBar::displayedText() const {
    if (title_.empty()) return std::nullopt;
    return title_;
}

}  // namespace platform
