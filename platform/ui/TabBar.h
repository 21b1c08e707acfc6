#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace platform {

// The row of tab items along the bottom of a tab-bar controller. A tap picks
// the item under the finger, the items sharing the width equally.
class TabBar : public View {
public:
    using View::View;
    static constexpr double kHeight = 49;

    const std::vector<std::string>& items() const { return items_; }
    void setItems(std::vector<std::string> titles) { items_ = std::move(titles); }
    int64_t selectedIndex() const { return selected_; }
    void setSelectedIndex(int64_t index) { selected_ = index; }

    // Called with the tapped item's index.
    std::function<void(size_t)> onSelect;

    bool handleTap(Point p) override;
    std::string className() const override { return "TabBar"; }
    std::string describeState() const override;

private:
    std::vector<std::string> items_;
    int64_t selected_ = -1;
};

}  // namespace platform
