#pragma once

#include <string>

#include "platform/ui/View.h"

namespace platform {

// The bar across the top of a navigation controller: it shows the top screen's
// title. Screens that draw their own bar hide it.
class NavigationBar : public View {
public:
    using View::View;
    static constexpr double kHeight = 44;
    static constexpr double kStatusBarHeight = 20;

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }

    std::string className() const override { return "NavigationBar"; }
    std::optional<std::string> displayedText() const override;

private:
    std::string title_;
};

}  // namespace platform
