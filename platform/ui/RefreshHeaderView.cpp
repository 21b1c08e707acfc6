#include "platform/ui/RefreshHeaderView.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/TextAlignment.h"

namespace platform {

RefreshHeaderView::RefreshHeaderView(Rect frame) : View(frame) {
    setBackgroundColor(Color::clearColor());
    statusLabel_ = Label::create({0, frame.height() - 40, frame.width(), 20});
    statusLabel_->setFont(Font::systemFontOfSize(13));
    statusLabel_->setTextColor(Color::grayColor());
    statusLabel_->setTextAlignment(TextAlignment::Center);
    statusLabel_->setBackgroundColor(Color::clearColor());
    statusLabel_->setText(textForState(RefreshState::Normal));
    addSubview(statusLabel_);
}

RefreshHeaderView::~RefreshHeaderView() {
    if (auto scroll = scrollView_.lock()) scroll->removeScrollObserver(observer_);
}

std::shared_ptr<RefreshHeaderView> RefreshHeaderView::attachTo(const std::shared_ptr<ScrollView>& scrollView,
                                                               std::weak_ptr<RefreshViewDelegate> delegate) {
    if (!scrollView) return nullptr;
    double width = scrollView->bounds().width();
    auto header = std::make_shared<RefreshHeaderView>(Rect{0, -kHeight, width, kHeight});
    header->delegate_ = std::move(delegate);
    header->scrollView_ = scrollView;
    std::weak_ptr<RefreshHeaderView> weak = header;
    header->observer_ = scrollView->addScrollObserver([weak](ScrollView& view, ScrollEvent event) {
        if (auto self = weak.lock()) self->scrollEvent(view, event);
    });
    scrollView->setAlwaysBounceVertical(true);
    scrollView->addSubview(header);
    return header;
}

void RefreshHeaderView::detach() {
    auto scroll = scrollView_.lock();
    if (scroll) scroll->removeScrollObserver(observer_);
    if (scroll && isRefreshing()) {
        EdgeInsets inset = scroll->contentInset();
        inset.top -= kHeight;
        scroll->setContentInset(inset);
    }
    observer_ = 0;
    scrollView_.reset();
    delegate_.reset();
    state_ = RefreshState::Normal;
    removeFromSuperview();
}

void RefreshHeaderView::scrollEvent(ScrollView& scrollView, ScrollEvent event) {
    if (isRefreshing()) return;
    double pulled = -(scrollView.contentOffset().y + scrollView.contentInset().top);
    if (event == ScrollEvent::DidScroll && scrollView.isDragging()) {
        setState(pulled >= kTriggerHeight ? RefreshState::Pulling : RefreshState::Normal);
    } else if (event == ScrollEvent::DidEndDragging) {
        if (state_ == RefreshState::Pulling || pulled >= kTriggerHeight) beginRefreshing();
    }
}

void RefreshHeaderView::beginRefreshing() {
    if (isRefreshing()) return;
    if (auto scroll = scrollView_.lock()) {
        EdgeInsets inset = scroll->contentInset();
        inset.top += kHeight;
        scroll->setContentInset(inset);
    }
    setState(RefreshState::Loading);
    // The delegate may end the refresh, or drop this header, right away.
    auto keep = std::static_pointer_cast<RefreshHeaderView>(shared_from_this());
    if (auto d = delegate()) d->refreshViewBeginRefreshing(*this);
}

void RefreshHeaderView::endRefreshing() {
    if (!isRefreshing()) return;
    auto keep = std::static_pointer_cast<RefreshHeaderView>(shared_from_this());
    if (auto scroll = scrollView_.lock()) {
        EdgeInsets inset = scroll->contentInset();
        inset.top -= kHeight;
        scroll->setContentInset(inset);
        // Back to rest when the open header was showing.
        if (!scroll->isDragging() && scroll->contentOffset().y < scroll->minimumContentOffset().y)
            scroll->setContentOffset(scroll->minimumContentOffset(), true);
    }
    setState(RefreshState::Normal);
    if (auto d = delegate()) d->refreshViewEndRefreshing(*this);
}

void RefreshHeaderView::setState(RefreshState state) {
    if (state == state_) return;
    state_ = state;
    statusLabel_->setText(textForState(state));
    if (auto d = delegate()) d->refreshViewStateChanged(*this, state);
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

std::string RefreshHeaderView::describeState() const { return isRefreshing() ? "refreshing" : ""; }

}  // namespace platform
