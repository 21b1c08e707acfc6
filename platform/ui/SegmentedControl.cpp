/*
 * Keeps segment titles in a list and a selected index that follows inserts and removals, with
 * kNoSegment meaning none. Taps map an x position onto equal-width segments, select it and send
 * ValueChanged as the control's rules require.
 */
#include "platform/ui/SegmentedControl.h"

#include <cmath>

namespace platform {

std::string SegmentedControl::titleForSegmentAtIndex(int64_t index) const {
    return index >= 0 && index < numberOfSegments() ? items_[static_cast<size_t>(index)] : std::string();
}

void SegmentedControl::setTitleForSegmentAtIndex(std::string title, int64_t index) {
    if (index >= 0 && index < numberOfSegments()) items_[static_cast<size_t>(index)] = std::move(title);
}

void SegmentedControl::insertSegmentWithTitle(std::string title, int64_t index) {
    // Out-of-range indexes are clamped: -5 inserts first, 99 appends.
    index = std::clamp<int64_t>(index, 0, numberOfSegments());
    items_.insert(items_.begin() + index, std::move(title));
    // Keeps the same title selected: selection 1 with an insert at 1 becomes 2. kNoSegment (-1) is
    // never shifted.
    if (selected_ >= index) ++selected_;
}

void SegmentedControl::removeSegmentAtIndex(int64_t index) {
    if (index < 0 || index >= numberOfSegments()) return;
    items_.erase(items_.begin() + index);
    // Removing the selected segment clears the selection; removing one before it shifts it down.
    if (selected_ == index)
        selected_ = kNoSegment;
    else if (selected_ > index)
        --selected_;
}

void SegmentedControl::removeAllSegments() {
    items_.clear();
    selected_ = kNoSegment;
}

void SegmentedControl::setSelectedSegmentIndex(int64_t index) {
    selected_ = index >= 0 && index < numberOfSegments() ? index : kNoSegment;
}

int64_t SegmentedControl::segmentAtPoint(Point p) const {
    if (items_.empty() || !bounds().contains(p) || bounds().width() <= 0) return kNoSegment;
    double w = bounds().width() / static_cast<double>(items_.size());
    // Bounds 300 wide with 3 items gives 100 per segment; x 250 from the left edge gives
    // floor(2.5) = 2.
    auto i = static_cast<int64_t>(std::floor((p.x - bounds().x()) / w));
    return std::clamp<int64_t>(i, 0, numberOfSegments() - 1);
}

bool SegmentedControl::handleTap(Point p) {
    // Returns true in every case, so the tap is taken even when disabled or missing every segment.
    if (!isEnabled()) return true;
    int64_t i = segmentAtPoint(p);
    if (i == kNoSegment) return true;
    bool changed = i != selected_;
    // A momentary control never keeps a selection, and it reports every tap.
    selected_ = momentary_ ? kNoSegment : i;
    if (changed || momentary_) sendActionsForControlEvents(ControlEventValueChanged);
    return true;
}

std::optional<std::string> SegmentedControl::displayedText() const {
    if (items_.empty()) return std::nullopt;
    std::string s;
    for (size_t i = 0; i < items_.size(); ++i) s += (i ? " | " : "") + items_[i];
    return s;
}

std::string SegmentedControl::describeState() const {
    std::string s = Control::describeState();
    std::string sel = "selected=" + std::to_string(selected_);
    return s.empty() ? sel : s + " " + sel;
}

}  // namespace platform
