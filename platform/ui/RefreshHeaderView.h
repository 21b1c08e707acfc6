#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace platform {

class RefreshHeaderView;

enum class RefreshState {
    Normal,   // at rest, or pulled less than the trigger distance
    Pulling,  // pulled far enough: letting go starts a refresh
    Loading,  // refreshing until endRefreshing()
};

// Hears a pull-to-refresh header. Every method is optional.
class RefreshViewDelegate {
public:
    virtual ~RefreshViewDelegate() = default;
    virtual void refreshViewBeginRefreshing(RefreshHeaderView& view) { (void)view; }
    virtual void refreshViewEndRefreshing(RefreshHeaderView& view) { (void)view; }
    virtual void refreshViewStateChanged(RefreshHeaderView& view, RefreshState state) {
        (void)view;
        (void)state;
    }
};

// The pull-to-refresh header above a scroll view's content. A drag that pulls
// the content down by kTriggerHeight or more and lets go begins refreshing:
// the header stays open (the content inset grows by its height) until the
// owner calls endRefreshing(), which may be called any number of times.
// The scroll view is not owned; detach() (or the scroll view's end) unhooks it.
class RefreshHeaderView : public View {
public:
    static constexpr double kTriggerHeight = 65;
    static constexpr double kHeight = 60;

    explicit RefreshHeaderView(Rect frame = {});
    ~RefreshHeaderView() override;

    // Makes a header, puts it above the content of `scrollView` and lets the
    // content bounce vertically so a short list can be pulled too.
    static std::shared_ptr<RefreshHeaderView> attachTo(const std::shared_ptr<ScrollView>& scrollView,
                                                       std::weak_ptr<RefreshViewDelegate> delegate = {});
    void detach();

    std::shared_ptr<RefreshViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<RefreshViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<ScrollView> scrollView() const { return scrollView_.lock(); }

    RefreshState state() const { return state_; }
    bool isRefreshing() const { return state_ == RefreshState::Loading; }
    // Opens the header and tells the delegate, as a pull would; nothing while refreshing.
    void beginRefreshing();
    // Closes the header and tells the delegate; nothing when not refreshing.
    void endRefreshing();

    // The label's text for each state.
    static std::string textForState(RefreshState state);

    std::string className() const override { return "RefreshHeaderView"; }
    std::string describeState() const override;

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
