/*
 * Shared pull-to-refresh behaviour: the constructor adds a status label, and attach hooks a scroll
 * observer that feeds every event to scrollEvent. scrollEvent re-places the view, moves between
 * Normal and Pulling while dragging, and begins refreshing when the drag ends past the trigger.
 * beginRefreshing and endRefreshing open or close the inset through the subclass hooks, then set
 * the state and tell the delegate. detach undoes attach.
 */
#include "platform/ui/RefreshView.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/TextAlignment.h"

namespace platform {

namespace {
// The status text's distance from the edge that faces the content.
constexpr double kLabelInset = 20;
constexpr double kLabelHeight = 20;
}  // namespace

RefreshView::RefreshView(Rect frame) : View(frame) {
    setBackgroundColor(Color::clearColor());
    statusLabel_ = Label::create({0, 0, frame.width(), kLabelHeight});
    statusLabel_->setFont(Font::systemFontOfSize(13));
    statusLabel_->setTextColor(Color::grayColor());
    statusLabel_->setTextAlignment(TextAlignment::Center);
    statusLabel_->setBackgroundColor(Color::clearColor());
    addSubview(statusLabel_);
}

RefreshView::~RefreshView() {
    // The observer is removed only while the scroll view still lives.
    if (auto scroll = scrollView_.lock()) scroll->removeScrollObserver(observer_);
}

void RefreshView::attach(const std::shared_ptr<ScrollView>& scrollView, std::weak_ptr<RefreshViewDelegate> delegate) {
    // The text sits on the side that faces the content: the bottom of a header, the top of a footer.
    bool above = frame().maxY() <= 0;
    statusLabel_->setFrame({0, above ? height() - kLabelInset - kLabelHeight : kLabelInset, width(), kLabelHeight});
    statusLabel_->setText(textForRefreshState(RefreshState::Normal));
    delegate_ = std::move(delegate);
    scrollView_ = scrollView;
    // Only a weak pointer is captured: the scroll view never keeps this view alive, and events
    // after it dies are dropped.
    std::weak_ptr<View> weak = weak_from_this();
    observer_ = scrollView->addScrollObserver([weak](ScrollView& view, ScrollEvent event) {
        if (auto self = std::static_pointer_cast<RefreshView>(weak.lock())) self->scrollEvent(view, event);
    });
    scrollView->setAlwaysBounceVertical(true);
    scrollView->addSubview(shared_from_this());
    place(*scrollView);
}

void RefreshView::detach() {
    // Holds this view alive while removeFromSuperview may release the scroll view's reference.
    auto keep = weak_from_this().lock();
    auto scroll = scrollView_.lock();
    if (scroll) scroll->removeScrollObserver(observer_);
    // The inset is open only while Loading, so it is closed only then, before the state is reset.
    if (scroll && isRefreshing()) openInset(*scroll, false);
    observer_ = 0;
    scrollView_.reset();
    delegate_.reset();
    state_ = RefreshState::Normal;
    statusLabel_->setText(textForRefreshState(state_));
    removeFromSuperview();
}

bool RefreshView::acceptsPulls() const { return !isHidden() && alpha() > 0; }

void RefreshView::scrollEvent(ScrollView& scrollView, ScrollEvent event) {
    // Placing comes first so a footer follows the content even while loading.
    place(scrollView);
    if (isRefreshing()) return;
    if (!acceptsPulls()) {
        setState(RefreshState::Normal);
        return;
    }
    double pulled = pulledDistance(scrollView);
    // Pulled 70 sets Pulling, 40 back to Normal; Pulling at release, or a pull of 65 or more then,
    // begins a refresh.
    if (event == ScrollEvent::DidScroll && scrollView.isDragging()) {
        setState(pulled >= kTriggerHeight ? RefreshState::Pulling : RefreshState::Normal);
    } else if (event == ScrollEvent::DidEndDragging) {
        if (state_ == RefreshState::Pulling || pulled >= kTriggerHeight) beginRefreshing();
    }
}

void RefreshView::beginRefreshing() {
    if (isRefreshing()) return;
    // The delegate may end the refresh, or drop this view, right away.
    auto keep = weak_from_this().lock();
    // The inset opens before Loading is set, so the delegate already sees the open view.
    if (auto scroll = scrollView_.lock()) openInset(*scroll, true);
    setState(RefreshState::Loading);
    if (auto d = delegate()) d->refreshViewBeginRefreshing(*this);
}

void RefreshView::endRefreshing() {
    if (!isRefreshing()) return;
    auto keep = weak_from_this().lock();
    if (auto scroll = scrollView_.lock()) {
        openInset(*scroll, false);
        // Settling after the inset closes uses the shrunken offset limits.
        settleAfterEnd(*scroll);
    }
    setState(RefreshState::Normal);
    if (auto d = delegate()) d->refreshViewEndRefreshing(*this);
}

void RefreshView::setState(RefreshState state) {
    if (state == state_) return;
    state_ = state;
    statusLabel_->setText(textForRefreshState(state));
    if (auto d = delegate()) d->refreshViewStateChanged(*this, state);
}

std::string RefreshView::describeState() const { return isRefreshing() ? "refreshing" : ""; }

}  // namespace platform
