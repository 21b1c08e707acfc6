/*
 * Keeps the list of tab children, the selected index and the bar in step. setViewControllers and
 * select both update selected_ first. They then run transitionBetween with a step that removes the
 * outgoing view and puts the selected one below the bar, and finally refresh the bar's titles and
 * highlight. The bar's onSelect callback sends taps back into select. Child views are placed only
 * once the container's own view is loaded; attachChildViews does the first placement.
 */
#include "platform/ui/TabBarController.h"

#include <algorithm>

#include "platform/graphics/Screen.h"

namespace platform {

// The bar is sized to the main screen before any view exists; attachChildViews sizes it again to
// the host's bounds.
TabBarController::TabBarController() {
    auto screen = Screen::main();
    bar_ = std::make_shared<TabBar>(Rect{0, screen.height - TabBar::kHeight, screen.width, TabBar::kHeight});
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated) {
    // Keeps the container alive through the child callbacks below whenever a shared_ptr owns it.
    auto keep = weak_from_this().lock();
    std::vector<std::shared_ptr<ViewController>> next;
    // Nulls and repeats are dropped, and the first occurrence keeps its place.
    for (auto& c : controllers)
        if (c && std::find(next.begin(), next.end(), c) == next.end()) next.push_back(c);

    auto from = selectedViewController();
    int64_t index = kNoSelection;
    // Example: with selected_ 3, if the old selected child is missing from a new list of 2, the
    // index becomes 0; in a list of 5 it stays 3.
    if (auto it = std::find(next.begin(), next.end(), from); from && it != next.end())
        index = it - next.begin();
    else if (!next.empty())
        index = (selected_ >= 0 && selected_ < static_cast<int64_t>(next.size())) ? selected_ : 0;
    auto to = index == kNoSelection ? nullptr : next[static_cast<size_t>(index)];

    auto old = tabs_;
    std::vector<std::shared_ptr<ViewController>> added;
    for (auto& c : next)
        if (std::find(old.begin(), old.end(), c) == old.end()) added.push_back(c);
    // New children are attached before the transition and told didMove only after it.
    for (auto& c : added) addChildViewController(c);
    tabs_ = std::move(next);
    selected_ = index;
    transitionBetween(from, to, animated, [&] {
        if (from && from != to && from->isViewLoaded()) from->view()->removeFromSuperview();
        showSelectedView();
    });
    // Children no longer listed are detached after the transition, so the outgoing one has
    // finished its disappear callbacks first.
    for (auto& c : old) {
        if (std::find(tabs_.begin(), tabs_.end(), c) != tabs_.end()) continue;
        c->willMoveToParentViewController(nullptr);
        c->removeFromParentViewController();
    }
    for (auto& c : added) c->didMoveToParentViewController(this);
    refreshBar();
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
    if (selected_ < 0 || selected_ >= static_cast<int64_t>(tabs_.size())) return nullptr;
    return tabs_[static_cast<size_t>(selected_)];
}

void TabBarController::setSelectedIndex(int64_t index) { select(index, false); }

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& controller) {
    auto it = std::find(tabs_.begin(), tabs_.end(), controller);
    if (it != tabs_.end()) select(it - tabs_.begin(), false);
}

void TabBarController::select(int64_t index, bool animated) {
    // An out-of-range or already selected index returns without a transition or bar refresh.
    if (index < 0 || index >= static_cast<int64_t>(tabs_.size()) || index == selected_) return;
    auto from = selectedViewController();
    auto to = tabs_[static_cast<size_t>(index)];
    selected_ = index;
    transitionBetween(from, to, animated, [&] {
        if (from && from->isViewLoaded()) from->view()->removeFromSuperview();
        showSelectedView();
    });
    refreshBar();
}

void TabBarController::showSelectedView() {
    auto shown = selectedViewController();
    // Before the container's view loads, nothing is placed; attachChildViews places the selected
    // view later.
    if (!isViewLoaded() || !shown) return;
    auto host = view();
    auto v = shown->view();
    v->setFrame(host->bounds());
    // Placing it below the bar keeps the bar on top; a view already in the host only gets its
    // frame reset.
    if (v->superview() != host) host->insertSubviewBelow(v, bar_.get());
}

void TabBarController::refreshBar() {
    std::vector<std::string> titles;
    for (auto& c : tabs_) titles.push_back(c->title());
    bar_->setItems(std::move(titles));
    bar_->setSelectedIndex(selected_);
}

void TabBarController::loadView() { setView(View::create(Screen::main().bounds())); }

void TabBarController::attachChildViews() {
    auto host = view();
    auto b = host->bounds();
    bar_->setFrame({0, b.height() - TabBar::kHeight, b.width(), TabBar::kHeight});
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    // The container owns the bar and the bar owns this callback, so capturing the container weakly
    // avoids a reference cycle.
    bar_->onSelect = [weakSelf](size_t index) {
        if (auto self = std::dynamic_pointer_cast<TabBarController>(weakSelf.lock()))
            self->select(static_cast<int64_t>(index), false);
    };
    host->addSubview(bar_);
    showSelectedView();
}

// Only the visible tab receives the forwarded appearance callbacks.
std::vector<std::shared_ptr<ViewController>> TabBarController::childrenSharingAppearance() const {
    if (auto shown = selectedViewController()) return {shown};
    return {};
}

}  // namespace platform
