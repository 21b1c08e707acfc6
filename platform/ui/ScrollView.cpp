/*
 * Scrolls content by moving the view's bounds origin, which is the content offset. A drag runs
 * beginDrag, several moveDrag steps and endDrag, and every bounds change runs
 * contentOffsetDidChange and then reports DidScroll. endDrag works out a resting offset from the
 * release velocity, paging and the edges. If that differs from the current offset, a main-queue
 * timer later calls finishDeceleration, which works it out again and moves there. Each event
 * reaches the delegate first and then every observer registered by token; a programmatic scroll, a
 * new drag or destruction cancels pending timers.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Foundation.h"

namespace platform {

namespace {

// Finger movement is replayed in steps of about this many points, so that
// observers see the offset pass thresholds on the way.
constexpr double kDragStep = 10;
// Caps the replayed steps: a 500-point drag would need ceil(50) = 50 steps and instead takes 20
// steps of 25 points.
constexpr int kMaxDragSteps = 20;

// Returns a page index, not an offset. With offset 130 and page 100, a positive velocity gives
// floor(1.3)+1 = 2, a negative one ceil(1.3)-1 = 1, and zero gives round(1.3) = 1.
double pageOf(double offset, double page, double velocity, double startPage, double lastPage) {
    double candidate = std::round(offset / page);
    if (velocity > 0) candidate = std::floor(offset / page) + 1;
    if (velocity < 0) candidate = std::ceil(offset / page) - 1;
    // A flick turns at most one page from where the drag began.
    candidate = std::clamp(candidate, startPage - 1, startPage + 1);
    // lastPage is -1 for empty content, so max(0, lastPage) keeps the clamp range valid and the
    // result at page 0.
    return std::clamp(candidate, 0.0, std::max(0.0, lastPage));
}

}  // namespace

ScrollView::~ScrollView() {
    if (decelerationTimer_) MainQueue::cancel(decelerationTimer_);
    if (animationTimer_) MainQueue::cancel(animationTimer_);
}

// A top inset of 50 lets the content rest at y = -50, showing the inset area above it.
Point ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

// With content 1000 tall, no bottom inset and bounds 600 tall, the maximum y is 400. Content
// shorter than the bounds gives the minimum, so the range is never empty for std::clamp.
Point ScrollView::maximumContentOffset() const {
    Point lo = minimumContentOffset();
    return {std::max(lo.x, contentSize_.width + contentInset_.right - bounds().width()),
            std::max(lo.y, contentSize_.height + contentInset_.bottom - bounds().height())};
}

Point ScrollView::clampedOffset(Point offset) const {
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    return {std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y)};
}

// When false, moveDrag and restingOffset leave the x offset where it is.
bool ScrollView::canScrollHorizontally() const {
    return alwaysBounceHorizontal_ || contentSize_.width + contentInset_.left + contentInset_.right > bounds().width();
}

bool ScrollView::canScrollVertically() const {
    return alwaysBounceVertical_ || contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().height();
}

// Only an origin change counts as a scroll; a resize that keeps the origin reports nothing.
void ScrollView::setBounds(Rect b) {
    Point before = bounds().origin;
    View::setBounds(b);
    if (before == b.origin) return;
    contentOffsetDidChange();
    notify(ScrollEvent::DidScroll);
}

void ScrollView::setContentSize(Size size) {
    // The delegate has no method for this event, so only observers hear it.
    if (size == contentSize_) return;
    contentSize_ = size;
    notify(ScrollEvent::DidChangeContentSize);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    if (decelerating_) {
        // A programmatic scroll stops a running deceleration where it is.
        MainQueue::cancel(decelerationTimer_);
        decelerationTimer_ = 0;
        decelerating_ = false;
    }
    // The offset is not clamped here, so code may place the content past its edges.
    if (offset == contentOffset()) return;
    setBounds({offset, bounds().size});
    if (!animated) return;
    // A newer animated scroll replaces the pending timer, so only the last one reports
    // DidEndScrollingAnimation.
    if (animationTimer_) MainQueue::cancel(animationTimer_);
    std::weak_ptr<View> weak = weak_from_this();
    // The weak pointer keeps a pending timer from holding the view alive.
    animationTimer_ = MainQueue::after(kScrollAnimationDuration, [weak] {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!self) return;
        self->animationTimer_ = 0;
        self->notify(ScrollEvent::DidEndScrollingAnimation);
    });
}

void ScrollView::drag(Point translation, Point velocity) {
    if (!scrollEnabled_) return;
    beginDrag();
    double length = std::hypot(translation.x, translation.y);
    // A 35-point drag gives ceil(3.5) = 4 steps at a quarter, half, three quarters and all of it;
    // a zero drag still takes one step, which changes nothing and reports no DidScroll.
    int steps = std::clamp(static_cast<int>(std::ceil(length / kDragStep)), 1, kMaxDragSteps);
    for (int i = 1; i <= steps; ++i) moveDrag({translation.x * i / steps, translation.y * i / steps});
    endDrag(velocity);
}

void ScrollView::beginDrag() {
    if (!scrollEnabled_ || dragging_) return;
    if (decelerating_) {
        // A finger on moving content stops it.
        MainQueue::cancel(decelerationTimer_);
        decelerationTimer_ = 0;
        decelerating_ = false;
    }
    dragging_ = true;
    // dragStart_ is what moveDrag subtracts translations from and what paging takes its start page
    // from.
    dragStart_ = contentOffset();
    notify(ScrollEvent::WillBeginDragging);
}

void ScrollView::moveDrag(Point translation) {
    if (!dragging_) return;
    Point target = contentOffset();
    // translation is the total since beginDrag: pulling down by 60 from offset 0 gives y = -60,
    // past the top edge when bouncing.
    if (canScrollHorizontally()) target.x = dragStart_.x - translation.x;
    if (canScrollVertically()) target.y = dragStart_.y - translation.y;
    if (!bounces_) {
        Point lo = minimumContentOffset(), hi = maximumContentOffset();
        target = {std::clamp(target.x, lo.x, hi.x), std::clamp(target.y, lo.y, hi.y)};
    }
    setBounds({target, bounds().size});
}

Point ScrollView::restingOffset(Point from, Point velocity) const {
    // A content velocity of 1000 points per second carries the content 300 points further.
    Point target{from.x + velocity.x * kDecelerationDuration, from.y + velocity.y * kDecelerationDuration};
    if (!canScrollHorizontally()) target.x = from.x;
    if (!canScrollVertically()) target.y = from.y;
    if (pagingEnabled_) {
        double w = bounds().width(), h = bounds().height();
        if (w > 0 && canScrollHorizontally())
            target.x =
                w * pageOf(from.x, w, velocity.x, std::round(dragStart_.x / w), std::ceil(contentSize_.width / w) - 1);
        if (h > 0 && canScrollVertically())
            target.y =
                h * pageOf(from.y, h, velocity.y, std::round(dragStart_.y / h), std::ceil(contentSize_.height / h) - 1);
    }
    return clampedOffset(target);
}

void ScrollView::endDrag(Point velocity) {
    if (!dragging_) return;
    // Holds the view alive in case a delegate or observer drops the last other reference while it
    // is told.
    auto keep = weak_from_this().lock();
    dragging_ = false;
    // The finger's velocity; the content moves the other way.
    decelerationVelocity_ = {-velocity.x, -velocity.y};
    // Decelerates only when the content must move, e.g. not when it rests inside its edges with
    // zero velocity and no paging.
    bool willDecelerate = restingOffset(contentOffset(), decelerationVelocity_) != contentOffset();
    notify(ScrollEvent::DidEndDragging, willDecelerate);
    if (!willDecelerate) return;
    decelerating_ = true;
    notify(ScrollEvent::WillBeginDecelerating);
    // The resting place is taken again when the time is up: an observer may have
    // changed the inset meanwhile (a refresh header holding itself open).
    std::weak_ptr<View> weak = weak_from_this();
    decelerationTimer_ = MainQueue::after(kDecelerationDuration, [weak] {
        if (auto self = std::static_pointer_cast<ScrollView>(weak.lock())) self->finishDeceleration();
    });
}

void ScrollView::finishDeceleration() {
    if (!decelerating_) return;
    auto keep = weak_from_this().lock();
    // Cancelled so that a direct call before the timer fires does not settle twice.
    if (decelerationTimer_) MainQueue::cancel(decelerationTimer_);
    decelerationTimer_ = 0;
    Point rest = restingOffset(contentOffset(), decelerationVelocity_);
    setBounds({rest, bounds().size});
    // Cleared after setBounds, so the final DidScroll still sees isDecelerating() as true.
    decelerating_ = false;
    notify(ScrollEvent::DidEndDecelerating);
}

uint64_t ScrollView::addScrollObserver(Observer observer) {
    // Tokens start at 1 and only increase, so a removed token never names a later observer.
    uint64_t token = nextObserver_++;
    observers_.emplace_back(token, std::move(observer));
    return token;
}

void ScrollView::removeScrollObserver(uint64_t token) {
    // An unknown or already removed token changes nothing.
    std::erase_if(observers_, [token](auto& o) { return o.first == token; });
}

void ScrollView::notify(ScrollEvent event, bool willDecelerate) {
    if (auto d = delegate_.lock()) {
        switch (event) {
            case ScrollEvent::DidScroll:
                d->scrollViewDidScroll(*this);
                break;
            case ScrollEvent::WillBeginDragging:
                d->scrollViewWillBeginDragging(*this);
                break;
            case ScrollEvent::DidEndDragging:
                d->scrollViewDidEndDragging(*this, willDecelerate);
                break;
            case ScrollEvent::WillBeginDecelerating:
                d->scrollViewWillBeginDecelerating(*this);
                break;
            case ScrollEvent::DidEndDecelerating:
                d->scrollViewDidEndDecelerating(*this);
                break;
            case ScrollEvent::DidEndScrollingAnimation:
                d->scrollViewDidEndScrollingAnimation(*this);
                break;
            case ScrollEvent::DidChangeContentSize:
                break;
        }
    }
    // Copied: an observer may remove itself, or another, while it is told; one
    // removed meanwhile is not told.
    auto observers = observers_;
    for (auto& [token, observer] : observers) {
        bool registered =
            std::any_of(observers_.begin(), observers_.end(), [t = token](auto& o) { return o.first == t; });
        if (registered && observer) observer(*this, event);
    }
}

std::string ScrollView::describeState() const {
    Point o = contentOffset();
    return "offset=" + numberText(o.x) + "," + numberText(o.y) + " content=" + numberText(contentSize_.width) + "x" +
           numberText(contentSize_.height);
}

}  // namespace platform
