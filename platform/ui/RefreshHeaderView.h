#pragma once

#include <memory>
#include <string>

#include "platform/ui/RefreshView.h"

namespace platform {

// The pull-to-refresh header above a scroll view's content: a pull down past
// the top of the content refreshes.
class RefreshHeaderView : public RefreshView {
public:
    explicit RefreshHeaderView(Rect frame = {});

    // Makes a header, puts it above the content of `scrollView` and lets the
    // content bounce vertically so a short list can be pulled too.
    static std::shared_ptr<RefreshHeaderView> attachTo(const std::shared_ptr<ScrollView>& scrollView,
                                                       std::weak_ptr<RefreshViewDelegate> delegate = {});

    static std::string textForState(RefreshState state);
    std::string textForRefreshState(RefreshState state) const override { return textForState(state); }
    std::string className() const override { return "RefreshHeaderView"; }

protected:
    double pulledDistance(const ScrollView& scrollView) const override;
    void openInset(ScrollView& scrollView, bool open) override;
    void settleAfterEnd(ScrollView& scrollView) override;
};

}  // namespace platform
