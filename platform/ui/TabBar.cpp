/*
 * Maps a tap to a tab index, with the items sharing the width equally, and lists the items and the
 * selection as text.
 */
#include "platform/ui/TabBar.h"

namespace platform {

bool TabBar::handleTap(Point p) {
    if (items_.empty() || bounds().width() <= 0) return true;
    // Example: width 320 with four items gives 80 each; x = 250 picks index 3.
    auto index = static_cast<size_t>(p.x / (bounds().width() / static_cast<double>(items_.size())));
    // A tap at or past the right edge picks the last item.
    if (index >= items_.size()) index = items_.size() - 1;
    if (onSelect) onSelect(index);
    return true;
}

std::string TabBar::describeState() const {
    std::string s = "items=";
    for (size_t i = 0; i < items_.size(); ++i) s += (i ? "|" : "") + items_[i];
    if (selected_ >= 0) s += " selected=" + std::to_string(selected_);
    return s;
}

}  // namespace platform
