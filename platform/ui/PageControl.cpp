/*
 * Holds a page count and a current page kept within range. A tap on the right or left half of the
 * bounds steps the page forward or back, and ValueChanged is sent only when the page actually
 * changed.
 */
#include "platform/ui/PageControl.h"

#include <algorithm>

namespace platform {

void PageControl::setNumberOfPages(int64_t n) {
    // A negative count becomes 0, and re-clamping keeps the page valid: 5 pages on page 4, then a
    // count of 3, gives page 2.
    pages_ = std::max<int64_t>(0, n);
    setCurrentPage(current_);
}

void PageControl::setCurrentPage(int64_t page) {
    // With no pages the upper bound is max(0, -1) = 0, so the page is 0.
    current_ = std::clamp<int64_t>(page, 0, std::max<int64_t>(0, pages_ - 1));
}

std::shared_ptr<View> PageControl::hitTest(Point p) {
    // Without dots nothing is there to touch.
    return showsDots() ? Control::hitTest(p) : nullptr;
}

bool PageControl::handleTap(Point p) {
    // Taps are consumed even when disabled, so they never pass through.
    if (!isEnabled()) return true;
    int64_t before = current_;
    // On the last page a right tap clamps back to the same page, so nothing is sent.
    setCurrentPage(p.x >= bounds().midX() ? current_ + 1 : current_ - 1);
    if (current_ != before) sendActionsForControlEvents(ControlEventValueChanged);
    return true;
}

std::string PageControl::describeState() const {
    std::string s = Control::describeState();
    std::string dots = showsDots() ? "page " + std::to_string(current_ + 1) + "/" + std::to_string(pages_) : "no dots";
    return s.empty() ? dots : s + " " + dots;
}

}  // namespace platform
