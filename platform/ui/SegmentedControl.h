#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/graphics/Font.h"

namespace platform {

// Equal-width segments side by side; a tap selects the segment under it and
// sends ValueChanged when the selection changed (every time when momentary).
class SegmentedControl : public Control {
public:
    static constexpr int64_t kNoSegment = -1;

    explicit SegmentedControl(std::vector<std::string> items = {}) : Control(Rect{}), items_(std::move(items)) {}
    static std::shared_ptr<SegmentedControl> initWithItems(std::vector<std::string> items) {
        return std::make_shared<SegmentedControl>(std::move(items));
    }

    int64_t numberOfSegments() const { return static_cast<int64_t>(items_.size()); }
    std::string titleForSegmentAtIndex(int64_t index) const;
    void setTitleForSegmentAtIndex(std::string title, int64_t index);
    void insertSegmentWithTitle(std::string title, int64_t index);
    void removeSegmentAtIndex(int64_t index);
    void removeAllSegments();

    int64_t selectedSegmentIndex() const { return selected_; }
    // From code: no ValueChanged. Out-of-range indexes select none.
    void setSelectedSegmentIndex(int64_t index);
    bool isMomentary() const { return momentary_; }
    void setMomentary(bool m) { momentary_ = m; }
    Color tintColor() const { return tint_; }
    void setTintColor(Color c) { tint_ = c; }
    const Font& font() const { return font_; }
    void setFont(Font f) { font_ = std::move(f); }

    // The segment under a point in the control's own coordinates, or kNoSegment.
    int64_t segmentAtPoint(Point p) const;

    bool handleTap(Point p) override;
    std::string className() const override { return "SegmentedControl"; }
    std::optional<std::string> displayedText() const override;
    std::string describeState() const override;

private:
    std::vector<std::string> items_;
    int64_t selected_ = kNoSegment;
    bool momentary_ = false;
    Color tint_ = Color::rgb(0, 122, 255);
    Font font_ = Font::systemFontOfSize(13);
};

}  // namespace platform
