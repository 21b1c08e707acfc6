/*
 * Keeps a stack of child view controllers whose last entry fills the view, with a navigation bar
 * laid over it. Every push, pop and replacement builds a new stack and passes it to changeStack.
 * changeStack works out which controllers joined and which left, and makes the joiners children
 * before stack_ changes. It then runs the transition from the old top to the new top, and only
 * after that detaches the leavers and tells the joiners they moved in. showTopView keeps the bar's
 * title and the top view's frame in step with the stack, both after each change and when the view
 * is first attached.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/graphics/Screen.h"

namespace platform {

namespace {
// Compares shared pointers by identity, so two distinct controllers never count as the same entry.
bool holds(const NavigationController::Stack& stack, const std::shared_ptr<ViewController>& c) {
    return std::find(stack.begin(), stack.end(), c) != stack.end();
}
}  // namespace

NavigationController::NavigationController() {
    double width = Screen::main().width;
    // The bar sits just below the status bar and spans the main screen's width at construction;
    // attachChildViews later sets it to the host view's width.
    bar_ = std::make_shared<NavigationBar>(Rect{0, NavigationBar::kStatusBarHeight, width, NavigationBar::kHeight});
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    return stack_.empty() ? nullptr : stack_.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    auto top = topViewController();
    if (!top) return nullptr;
    // A presented controller wins over the top one, but only while the stack holds at least one
    // controller.
    auto shown = presentedViewController();
    return shown ? shown : top;
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& controller, bool animated) {
    // A duplicate would corrupt the added and removed sets that changeStack derives, so it is
    // refused along with null and any navigation controller.
    if (!controller || holds(stack_, controller) || std::dynamic_pointer_cast<NavigationController>(controller)) {
        logLine("push refused: {}", controller ? controller->className() : "no controller");
        return;
    }
    Stack next = stack_;
    next.push_back(controller);
    changeStack(std::move(next), animated);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
    // With only the root, or nothing, no pop happens and nullptr is returned.
    if (stack_.size() < 2) return nullptr;
    auto popped = stack_.back();
    Stack next(stack_.begin(), stack_.end() - 1);
    changeStack(std::move(next), animated);
    return popped;
}

NavigationController::Stack NavigationController::popToRootViewControllerAnimated(bool animated) {
    // When only the root is present, popToViewController finds nothing above it and returns an
    // empty stack.
    if (stack_.empty()) return {};
    return popToViewController(stack_.front(), animated);
}

NavigationController::Stack NavigationController::popToViewController(const std::shared_ptr<ViewController>& controller,
                                                                      bool animated) {
    auto it = std::find(stack_.begin(), stack_.end(), controller);
    if (it == stack_.end()) return {};
    // Example: stack [A,B,C,D] popped to B returns [C,D] and leaves [A,B]; popping to the top
    // controller returns empty and leaves the stack untouched.
    Stack popped(it + 1, stack_.end());
    if (popped.empty()) return {};
    Stack next(stack_.begin(), it + 1);
    changeStack(std::move(next), animated);
    return popped;
}

void NavigationController::setViewControllers(Stack controllers, bool animated) {
    Stack next;
    // Silently drops null entries, later duplicates and navigation controllers: [A,null,B,A]
    // becomes [A,B]; an empty result clears the stack.
    for (auto& c : controllers)
        if (c && !holds(next, c) && !std::dynamic_pointer_cast<NavigationController>(c)) next.push_back(c);
    changeStack(std::move(next), animated);
}

void NavigationController::changeStack(Stack next, bool animated) {
    // Holds a strong reference so callbacks during the change cannot destroy this controller
    // midway.
    auto keep = weak_from_this().lock();
    Stack old = stack_;
    auto from = topViewController();
    auto to = next.empty() ? nullptr : next.back();
    Stack added, removed;
    // Example: old [A,B,C] and next [A,D] give added [D] and removed [B,C]; A stays a child
    // throughout.
    for (auto& c : next)
        if (!holds(old, c)) added.push_back(c);
    for (auto& c : old)
        if (!holds(next, c)) removed.push_back(c);

    // Joiners become children before the transition, so the incoming top already has this parent
    // when it hears its appearance callbacks.
    for (auto& c : added) addChildViewController(c);
    stack_ = std::move(next);
    // The old top's view is taken out only if it was loaded and is not also the new top;
    // showTopView then installs the new top.
    transitionBetween(from, to, animated, [&] {
        if (from && from != to && from->isViewLoaded()) from->view()->removeFromSuperview();
        showTopView();
    });
    // Leavers are detached only after the transition, so the outgoing top still belongs to this
    // controller while it disappears.
    for (auto& c : removed) {
        c->willMoveToParentViewController(nullptr);
        c->removeFromParentViewController();
    }
    for (auto& c : added) c->didMoveToParentViewController(this);
}

void NavigationController::showTopView() {
    auto top = topViewController();
    // The title follows the stack even before the view loads; an empty stack gives an empty title.
    bar_->setTitle(top ? top->title() : "");
    if (!isViewLoaded() || !top) return;
    auto host = view();
    auto shown = top->view();
    shown->setFrame(host->bounds());
    // Inserting below the bar keeps the bar in front; a view already in the host only gets its
    // frame reset.
    if (shown->superview() != host) host->insertSubviewBelow(shown, bar_.get());
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    (void)animated;
    // The animated flag is not used; the bar hides or shows at once.
    barHidden_ = hidden;
    bar_->setHidden(hidden);
}

void NavigationController::loadView() { setView(View::create(Screen::main().bounds())); }

void NavigationController::attachChildViews() {
    auto host = view();
    bar_->setWidth(host->bounds().width());
    // The bar goes in first so that showTopView can insert the top view beneath it.
    host->addSubview(bar_);
    showTopView();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::childrenSharingAppearance() const {
    // Only the top child shares this controller's appearance callbacks.
    if (auto top = topViewController()) return {top};
    return {};
}

}  // namespace platform
