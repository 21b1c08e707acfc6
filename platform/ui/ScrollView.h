#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/MainQueue.h"
#include "platform/ui/View.h"

namespace platform {

class ScrollView;

// Scroll events. Every method is optional: a delegate that does not override one
// behaves exactly as one that does nothing in it.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView& scrollView) { (void)scrollView; }
    virtual void scrollViewWillBeginDragging(ScrollView& scrollView) { (void)scrollView; }
    virtual void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
        (void)scrollView;
        (void)willDecelerate;
    }
    virtual void scrollViewWillBeginDecelerating(ScrollView& scrollView) { (void)scrollView; }
    virtual void scrollViewDidEndDecelerating(ScrollView& scrollView) { (void)scrollView; }
    virtual void scrollViewDidEndScrollingAnimation(ScrollView& scrollView) { (void)scrollView; }
};

// What scroll observers (pull-to-refresh views and the like) are told, besides the delegate.
enum class ScrollEvent {
    DidScroll,
    WillBeginDragging,
    DidEndDragging,
    WillBeginDecelerating,
    DidEndDecelerating,
    DidEndScrollingAnimation,
    // Observers only: the content size changed (a footer follows the content's end).
    DidChangeContentSize,
};

// A view whose bounds origin (the content offset) moves over a larger content.
//
// Drags are programmatic: drag(translation) runs, synchronously, willBeginDragging,
// a few didScroll steps as the content follows the finger, then
// didEndDragging(willDecelerate). When the content must settle (a page to snap
// to, an edge to bounce back from, or a release velocity), willBeginDecelerating
// follows at once and the settling finishes on the main-queue clock after
// kDecelerationDuration: one last didScroll to the resting offset, then
// didEndDecelerating. Tests advance the clock (or call finishDeceleration()).
// While dragging, a bouncing view follows the finger one to one past its edges,
// so the offset may be negative (pull-to-refresh reads that).
class ScrollView : public View {
public:
    static constexpr double kDecelerationDuration = 0.3;
    static constexpr double kScrollAnimationDuration = 0.3;

    using View::View;
    ~ScrollView() override;
    static std::shared_ptr<ScrollView> create(Rect frame = {}) { return std::make_shared<ScrollView>(frame); }

    // The delegate is not owned.
    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }

    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point offset) { setContentOffset(offset, false); }
    // Animated: the offset moves at once; didEndScrollingAnimation follows on the
    // clock after kScrollAnimationDuration. Nothing is reported when the offset
    // does not change.
    void setContentOffset(Point offset, bool animated);
    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);
    EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(EdgeInsets inset) { contentInset_ = inset; }

    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool on) { pagingEnabled_ = on; }
    bool bounces() const { return bounces_; }
    void setBounces(bool on) { bounces_ = on; }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool on) { alwaysBounceVertical_ = on; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool on) { alwaysBounceHorizontal_ = on; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool on) { scrollEnabled_ = on; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool on) { showsHorizontal_ = on; }
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool on) { showsVertical_ = on; }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool on) { scrollsToTop_ = on; }

    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }
    bool isTracking() const { return dragging_; }

    // The offsets at rest: the content edges widened by the inset.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;
    Point clampedOffset(Point offset) const;

    // A finger moving by `translation` (content follows it: dragging up scrolls
    // down) and lifting with `velocity` (points per second, in the same sense).
    // The release carries the content on by velocity x kDecelerationDuration; with
    // paging it turns at most one page from where the drag began, else it snaps
    // to the nearest page. Does nothing when scrolling is disabled.
    void drag(Point translation, Point velocity = {});
    void dragBy(double dx, double dy) { drag({dx, dy}); }
    // The drag in two halves, for a test that looks at the view mid-drag.
    void beginDrag();
    void moveDrag(Point translation);
    void endDrag(Point velocity = {});
    // Settles a running deceleration now, as if its time had passed.
    void finishDeceleration();

    // Observers hear every event after the delegate. The token removes one.
    using Observer = std::function<void(ScrollView&, ScrollEvent)>;
    uint64_t addScrollObserver(Observer observer);
    void removeScrollObserver(uint64_t token);

    void setBounds(Rect bounds) override;
    std::string className() const override { return "ScrollView"; }
    std::string describeState() const override;

protected:
    // Subclasses lay out what depends on the offset here; runs before didScroll is reported.
    virtual void contentOffsetDidChange() {}
    void notify(ScrollEvent event, bool willDecelerate = false);

private:
    Point restingOffset(Point from, Point velocity) const;
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;

    std::weak_ptr<ScrollViewDelegate> delegate_;
    Size contentSize_;
    EdgeInsets contentInset_;
    bool pagingEnabled_ = false;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool scrollEnabled_ = true;
    bool showsHorizontal_ = true;
    bool showsVertical_ = true;
    bool scrollsToTop_ = true;
    bool dragging_ = false;
    bool decelerating_ = false;
    Point dragStart_;
    Point decelerationVelocity_;
    TimerId decelerationTimer_ = 0;
    TimerId animationTimer_ = 0;
    uint64_t nextObserver_ = 1;
    std::vector<std::pair<uint64_t, Observer>> observers_;
};

}  // namespace platform
