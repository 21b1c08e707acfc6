#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/Control.h"

namespace platform {

// A row of page dots. A tap on the right half of the dots moves one page on,
// on the left half one page back, and sends ValueChanged.
class PageControl : public Control {
public:
    using Control::Control;
    static std::shared_ptr<PageControl> create(Rect frame = {}) { return std::make_shared<PageControl>(frame); }

    int64_t numberOfPages() const { return pages_; }
    void setNumberOfPages(int64_t n);
    // Kept within 0 ... numberOfPages - 1.
    int64_t currentPage() const { return current_; }
    void setCurrentPage(int64_t page);
    bool hidesForSinglePage() const { return hidesForSingle_; }
    void setHidesForSinglePage(bool h) { hidesForSingle_ = h; }
    Color pageIndicatorTintColor() const { return dotColor_; }
    void setPageIndicatorTintColor(Color c) { dotColor_ = c; }
    Color currentPageIndicatorTintColor() const { return currentDotColor_; }
    void setCurrentPageIndicatorTintColor(Color c) { currentDotColor_ = c; }

    // Whether any dots are drawn: none without pages, none for a single page when so asked.
    bool showsDots() const { return pages_ > 1 || (pages_ == 1 && !hidesForSingle_); }

    std::shared_ptr<View> hitTest(Point p) override;
    bool handleTap(Point p) override;
    std::string className() const override { return "PageControl"; }
    std::string describeState() const override;

private:
    int64_t pages_ = 0;
    int64_t current_ = 0;
    bool hidesForSingle_ = false;
    Color dotColor_ = Color::white(1, 0.2);
    Color currentDotColor_ = Color::whiteColor();
};

}  // namespace platform
