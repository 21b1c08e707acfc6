#pragma once

#include <memory>
#include <string>

#include "platform/ui/RefreshView.h"

namespace platform {

// The pull-to-refresh footer below a scroll view's content: a pull up past the
// end of the content (or past the bottom edge, when the content is shorter
// than the view) refreshes, as a list loads its next page. It may sit beside a
// header on the same scroll view.
class RefreshFooterView : public RefreshView {
public:
    explicit RefreshFooterView(Rect frame = {});

    // Makes a footer, puts it below the content of `scrollView` and lets the
    // content bounce vertically so a short list can be pulled too.
    static std::shared_ptr<RefreshFooterView> attachTo(const std::shared_ptr<ScrollView>& scrollView,
                                                       std::weak_ptr<RefreshViewDelegate> delegate = {});

    static std::string textForState(RefreshState state);
    std::string textForRefreshState(RefreshState state) const override { return textForState(state); }
    std::string className() const override { return "RefreshFooterView"; }

protected:
    double pulledDistance(const ScrollView& scrollView) const override;
    void openInset(ScrollView& scrollView, bool open) override;
    void settleAfterEnd(ScrollView& scrollView) override;
    void place(ScrollView& scrollView) override;

private:
    // Where the content ends at rest, whatever this footer holds open.
    double restingEnd(const ScrollView& scrollView) const;

    // What this footer adds to the bottom inset while open.
    double opened_ = 0;
};

}  // namespace platform
