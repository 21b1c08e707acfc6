#include "platform/ui/RefreshFooterView.h"

#include <algorithm>

namespace platform {

RefreshFooterView::RefreshFooterView(Rect frame) : RefreshView(frame) {}

std::shared_ptr<RefreshFooterView> RefreshFooterView::attachTo(const std::shared_ptr<ScrollView>& scrollView,
                                                               std::weak_ptr<RefreshViewDelegate> delegate) {
    if (!scrollView) return nullptr;
    auto footer = std::make_shared<RefreshFooterView>(Rect{0, 0, scrollView->bounds().width(), kHeight});
    footer->attach(scrollView, std::move(delegate));
    return footer;
}

// The bottom of the content, or of the visible area when the content is shorter.
double RefreshFooterView::restingEnd(const ScrollView& scrollView) const {
    EdgeInsets inset = scrollView.contentInset();
    double bottom = inset.bottom - opened_;
    return std::max(scrollView.contentSize().height, scrollView.bounds().height() - inset.top - bottom);
}

double RefreshFooterView::pulledDistance(const ScrollView& scrollView) const {
    EdgeInsets inset = scrollView.contentInset();
    double visibleBottom = scrollView.contentOffset().y + scrollView.bounds().height() - inset.bottom;
    return visibleBottom - restingEnd(scrollView);
}

void RefreshFooterView::openInset(ScrollView& scrollView, bool open) {
    double end = restingEnd(scrollView);
    EdgeInsets inset = scrollView.contentInset();
    inset.bottom -= opened_;
    // On a short list the opening also spans the gap between the content and
    // the bottom edge, so the open footer shows where it was pulled into view.
    opened_ = open ? end - scrollView.contentSize().height + kHeight : 0;
    inset.bottom += opened_;
    scrollView.setContentInset(inset);
}

void RefreshFooterView::settleAfterEnd(ScrollView& scrollView) {
    if (!scrollView.isDragging() && scrollView.contentOffset().y > scrollView.maximumContentOffset().y)
        scrollView.setContentOffset(scrollView.maximumContentOffset(), true);
}

void RefreshFooterView::place(ScrollView& scrollView) {
    Rect target{0, restingEnd(scrollView), scrollView.bounds().width(), kHeight};
    if (frame() != target) setFrame(target);
}

std::string RefreshFooterView::textForState(RefreshState state) {
    switch (state) {
        case RefreshState::Pulling:
            return "松开即可加载更多";
        case RefreshState::Loading:
            return "加载中...";
        case RefreshState::Normal:
            break;
    }
    return "上拉可以加载更多";
}

}  // namespace platform
