/*
 * The header's side of pull-to-refresh: it sits kHeight above the content, counts a pull as how
 * far the content is dragged down past its top inset, opens by adding kHeight to that inset and,
 * once the refresh ends, scrolls back to the top. RefreshView drives these overrides from scroll
 * events.
 */
#include "platform/ui/RefreshHeaderView.h"

namespace platform {

RefreshHeaderView::RefreshHeaderView(Rect frame) : RefreshView(frame) {}

std::shared_ptr<RefreshHeaderView> RefreshHeaderView::attachTo(const std::shared_ptr<ScrollView>& scrollView,
                                                               std::weak_ptr<RefreshViewDelegate> delegate) {
    if (!scrollView) return nullptr;
    // With y at -kHeight the frame's maxY is 0, which attach reads as above the content, so the
    // label goes to the header's bottom.
    auto header = std::make_shared<RefreshHeaderView>(Rect{0, -kHeight, scrollView->bounds().width(), kHeight});
    header->attach(scrollView, std::move(delegate));
    return header;
}

double RefreshHeaderView::pulledDistance(const ScrollView& scrollView) const {
    // Offset y -100 with top inset 0 gives 100, past kTriggerHeight 65; at rest the offset equals
    // minus the inset, giving 0.
    return -(scrollView.contentOffset().y + scrollView.contentInset().top);
}

void RefreshHeaderView::openInset(ScrollView& scrollView, bool open) {
    EdgeInsets inset = scrollView.contentInset();
    // Adds and takes away the same kHeight, so opens and closes must pair; RefreshView opens only
    // from a non-Loading state and closes only while Loading.
    inset.top += open ? kHeight : -kHeight;
    scrollView.setContentInset(inset);
}

void RefreshHeaderView::settleAfterEnd(ScrollView& scrollView) {
    if (!scrollView.isDragging() && scrollView.contentOffset().y < scrollView.minimumContentOffset().y)
        scrollView.setContentOffset(scrollView.minimumContentOffset(), true);
}

std::string RefreshHeaderView::textForState(RefreshState state) {
    switch (state) {
        case RefreshState::Pulling:
            return "松开即可刷新";
        case RefreshState::Loading:
            return "加载中...";
        case RefreshState::Normal:
            break;
    }
    return "下拉可以刷新";
}

}  // namespace platform
