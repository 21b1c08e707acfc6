#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace platform {

class RefreshView;

enum class RefreshState {
    Normal,   // at rest, or pulled less than the trigger distance
    Pulling,  // pulled far enough: letting go starts a refresh
    Loading,  // refreshing until endRefreshing()
};

// Hears the pull-to-refresh views of a list; each call names the view (the
// header or the footer), so one delegate can serve both. Every method is optional.
class RefreshViewDelegate {
public:
    virtual ~RefreshViewDelegate() = default;
    virtual void refreshViewBeginRefreshing(RefreshView& view) { (void)view; }
    virtual void refreshViewEndRefreshing(RefreshView& view) { (void)view; }
    virtual void refreshViewStateChanged(RefreshView& view, RefreshState state) {
        (void)view;
        (void)state;
    }
};

// What the pull-to-refresh header and footer share. A drag that pulls the
// content past the view's edge by kTriggerHeight or more and lets go begins
// refreshing: the view stays open (the content inset on its edge grows by
// kHeight) until the owner calls endRefreshing(), which may be called any
// number of times. A view that is hidden or fully transparent ignores pulls.
// The scroll view is not owned; detach() (or the scroll view's end) unhooks it.
class RefreshView : public View {
public:
    static constexpr double kTriggerHeight = 65;
    static constexpr double kHeight = 60;

    ~RefreshView() override;

    // Stops observing the scroll view and leaves it; the delegate is dropped.
    void detach();

    std::shared_ptr<RefreshViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<RefreshViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<ScrollView> scrollView() const { return scrollView_.lock(); }

    RefreshState state() const { return state_; }
    bool isRefreshing() const { return state_ == RefreshState::Loading; }
    // Opens the view and tells the delegate, as a pull would; nothing while refreshing.
    void beginRefreshing();
    // Closes the view and tells the delegate; nothing when not refreshing.
    void endRefreshing();
    // Whether a pull may start a refresh now: not while hidden or fully transparent.
    bool acceptsPulls() const;

    // The label's text for each state.
    virtual std::string textForRefreshState(RefreshState state) const = 0;
    std::string describeState() const override;

protected:
    explicit RefreshView(Rect frame);
    // Puts the view into `scrollView`, listening to its scrolling.
    void attach(const std::shared_ptr<ScrollView>& scrollView, std::weak_ptr<RefreshViewDelegate> delegate);

    // How far the content is pulled past this view's edge now (negative: not past it).
    virtual double pulledDistance(const ScrollView& scrollView) const = 0;
    // Grows (or shrinks back) the content inset on this view's edge by kHeight.
    virtual void openInset(ScrollView& scrollView, bool open) = 0;
    // After the refresh ended: the content back to rest when the open view was showing.
    virtual void settleAfterEnd(ScrollView& scrollView) = 0;
    // Follows the scroll view's content (a footer stays below the end).
    virtual void place(ScrollView& scrollView) { (void)scrollView; }

private:
    void scrollEvent(ScrollView& scrollView, ScrollEvent event);
    void setState(RefreshState state);

    std::weak_ptr<ScrollView> scrollView_;
    std::weak_ptr<RefreshViewDelegate> delegate_;
    uint64_t observer_ = 0;
    RefreshState state_ = RefreshState::Normal;
    std::shared_ptr<Label> statusLabel_;
};

}  // namespace platform
