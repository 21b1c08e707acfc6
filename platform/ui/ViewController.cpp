/*
 * Runs screen controllers: lazy view loading, parent and child containment, full-screen
 * presentation and appearance callbacks. A view is made on the first view() call, then child views
 * are attached and viewDidLoad runs. Presentation is recorded on the outermost ancestor through
 * presented_ and the weak presenting_ link; presenting moves the new screen's view into the window
 * above the host's and removes the host's, and dismissal reverses that. Appearance moves through
 * Appearing, Appeared, Disappearing and Disappeared, forwarded to childrenSharingAppearance;
 * settleAppearance completes a transition in one call. The first responder screen is one
 * process-wide weak pointer.
 */
#include "platform/ui/ViewController.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/NavigationController.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Window.h"

namespace platform {

std::string typeNameOf(const std::type_info& type) {
    int status = 0;
    // The buffer comes from malloc and is released with free below; a failed demangle leaves it
    // null and falls back to the raw name.
    char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && raw) ? raw : type.name();
    std::free(raw);
    // Drop namespaces but keep template arguments whole.
    size_t cut = std::string::npos;
    int depth = 0;
    // Only a top-level "::" moves the cut, which lands on its second colon. For "a::b::Foo<c::D>"
    // the last one outside brackets sits at 4–5, so substr(6) gives "Foo<c::D>".
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '<') ++depth;
        if (name[i] == '>') --depth;
        if (depth == 0 && name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') cut = i + 1;
    }
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

namespace {
// The screen holding first responder (text inputs keep their own).
std::weak_ptr<ViewController> gFirstResponder;
}  // namespace

ViewController::~ViewController() = default;

bool ViewController::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    // A focused text input must resign first; if it refuses, this screen does not take first
    // responder.
    if (auto input = TextInput::firstResponderInput())
        if (!input->resignFirstResponder()) return false;
    gFirstResponder = weak_from_this();
    // weak_from_this is empty for a controller not owned by a shared_ptr, so the result is false
    // then.
    return !gFirstResponder.expired();
}

bool ViewController::resignFirstResponder() {
    // Only the current holder is cleared; resigning always returns true.
    if (isFirstResponder()) gFirstResponder.reset();
    return true;
}

bool ViewController::isFirstResponder() const { return gFirstResponder.lock().get() == this; }

std::shared_ptr<ViewController> ViewController::firstResponder() { return gFirstResponder.lock(); }

void ViewController::dropFirstResponder() { gFirstResponder.reset(); }

void ViewController::performAfterDelay(double seconds, std::function<void()> work) {
    // The captured pointer keeps the controller alive until the work runs; shared_from_this throws
    // std::bad_weak_ptr when no shared_ptr owns it.
    MainQueue::after(seconds, [self = shared_from_this(), work = std::move(work)] {
        if (work) work();
    });
}

std::shared_ptr<View> ViewController::view() {
    // A view() call made from inside loadView returns the current view_, possibly null, instead of
    // loading again.
    if (view_ || loadingView_) return view_;
    // Keeps this controller alive while loadView and viewDidLoad run, in case they drop its last
    // outside owner.
    auto keep = weak_from_this().lock();
    loadingView_ = true;
    loadView();
    loadingView_ = false;
    // A loadView that sets no view gets a plain screen-sized one.
    if (!view_) view_ = View::create(Screen::main().bounds());
    // Child views are attached before viewDidLoad, so it sees them in place.
    attachChildViews();
    viewDidLoad();
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view) { view_ = std::move(view); }

void ViewController::loadView() { setView(View::create(Screen::main().bounds())); }

bool ViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) {
    return orientation == InterfaceOrientationPortrait;
}
bool ViewController::shouldAutorotate() { return true; }
uint64_t ViewController::supportedInterfaceOrientations() { return InterfaceOrientationMaskAllButUpsideDown; }
InterfaceOrientation ViewController::preferredInterfaceOrientationForPresentation() {
    return InterfaceOrientationPortrait;
}

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
    // Null, self and an existing child are ignored; a child of another parent is removed there
    // first, so it is never in two lists.
    if (!child || child.get() == this || child->parent_.lock().get() == this) return;
    if (child->parent_.lock()) child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    children_.push_back(child);
    child->parent_ = weak_from_this();
}

void ViewController::removeFromParentViewController() {
    auto parent = parent_.lock();
    if (!parent) return;
    // Erasing from the parent's list may drop the last owner, so this holds the controller until
    // the callback ends.
    auto keep = weak_from_this().lock();
    std::erase_if(parent->children_, [this](auto& c) { return c.get() == this; });
    parent_.reset();
    didMoveToParentViewController(nullptr);
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    // Starts at the parent, so a navigation controller never finds itself.
    for (auto p = parent_.lock(); p; p = p->parent_.lock())
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) return nav;
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
    for (auto p = parent_.lock(); p; p = p->parent_.lock())
        if (auto tabs = std::dynamic_pointer_cast<TabBarController>(p)) return tabs;
    return nullptr;
}

std::shared_ptr<ViewController> ViewController::outermostAncestor() {
    auto top = weak_from_this().lock();
    while (top && top->parent_.lock()) top = top->parent_.lock();
    return top;
}

std::shared_ptr<ViewController> ViewController::presentedViewController() const {
    // Presentation state lives on the outermost ancestor, so a child inside a container reports
    // what its container presents.
    auto top = const_cast<ViewController*>(this)->outermostAncestor();
    return top ? top->presented_ : nullptr;
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
    auto top = const_cast<ViewController*>(this)->outermostAncestor();
    return top ? top->presenting_.lock() : nullptr;
}

void ViewController::presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                           std::function<void()> completion) {
    auto host = outermostAncestor();
    // A host presents one screen at a time; a controller that is a child or already presented
    // elsewhere is refused with a log line.
    if (!controller || !host || controller == host) return;
    if (host->presented_) {
        logLine("present {}: {} is already presenting {}", controller->className(), host->className(),
                host->presented_->className());
        return;
    }
    if (controller->parent_.lock() || controller->presenting_.lock()) {
        logLine("present {}: it is already shown elsewhere", controller->className());
        return;
    }
    // The host's view is not loaded just to present; an unloaded or windowless host refuses.
    auto hostView = host->isViewLoaded() ? host->view() : nullptr;
    auto window = hostView ? hostView->window() : nullptr;
    if (!window) {
        logLine("present {}: {} is not in a window", controller->className(), host->className());
        return;
    }
    // The links are set before the new view loads, so loading can already see its presenter.
    host->presented_ = controller;
    controller->presenting_ = host;
    auto shownView = controller->view();
    shownView->setFrame(window->bounds());
    // Appearance callbacks run only when the host is appearing or has appeared.
    bool live = host->isAppearingOrAppeared();
    if (live) {
        host->beginAppearanceTransition(false, animated);
        controller->beginAppearanceTransition(true, animated);
    }
    // Full screen: the covered screen leaves the window until the dismissal.
    window->insertSubviewAbove(shownView, hostView.get());
    // Removed after the insertion, because insertSubviewAbove finds the slot by the host view.
    hostView->removeFromSuperview();
    if (live) {
        // Laid out before the did callbacks, so viewDidAppear sees final frames.
        shownView->layoutIfNeeded();
        host->endAppearanceTransition();
        controller->endAppearanceTransition();
    }
    if (completion) completion();
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
    auto keep = weak_from_this().lock();
    auto self = outermostAncestor();
    if (!self) return;
    // Called on the presenter, it dismisses what that presents; called on the presented screen, it
    // asks the presenter to.
    auto host = self->presented_ ? self : self->presenting_.lock();
    if (!host || !host->presented_) return;
    host->dismissPresented(animated);
    if (completion) completion();
}

void ViewController::dismissPresented(bool animated) {
    auto keep = weak_from_this().lock();
    std::vector<std::shared_ptr<ViewController>> chain;
    // The whole stack above this host, each presented by the one before; the back is the topmost.
    // This relies on presented_ being set, which dismissViewController checks.
    for (auto p = presented_; p; p = p->presented_) chain.push_back(p);
    auto top = chain.back();
    auto topView = top->isViewLoaded() ? top->view() : nullptr;
    auto window = topView ? topView->window() : nullptr;
    // Liveness is decided by the topmost screen.
    bool live = top->isAppearingOrAppeared();
    if (live) {
        top->beginAppearanceTransition(false, animated);
        beginAppearanceTransition(true, animated);
    }
    auto hostView = view();
    if (window) {
        // The host goes back in below the topmost view before the stack is removed, so it takes
        // that slot; with no window the host view is not reinserted.
        window->insertSubviewBelow(hostView, topView.get());
        hostView->setFrame(window->bounds());
    }
    for (auto& c : chain) {
        if (c->isViewLoaded()) c->view()->removeFromSuperview();
        c->presenting_.reset();
        // Covered middle screens are settled to Disappeared at once; the topmost goes through the
        // paired transition below.
        if (c != top) c->settleAppearance(false, animated);
    }
    // Every link in the stack is cleared, so none still reports a presented screen.
    for (auto& c : chain) c->presented_.reset();
    presented_.reset();
    if (live) {
        hostView->layoutIfNeeded();
        top->endAppearanceTransition();
        endAppearanceTransition();
    } else {
        // Not live: the topmost still receives its disappear callbacks, and the host receives
        // none.
        top->settleAppearance(false, animated);
    }
}

bool ViewController::isAppearingOrAppeared() const {
    return appearance_ == AppearanceState::Appearing || appearance_ == AppearanceState::Appeared;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    auto keep = weak_from_this().lock();
    AppearanceState next;
    if (appearing) {
        // A repeated begin is ignored, so appearing twice gives one viewWillAppear.
        if (isAppearingOrAppeared()) return;
        view();  // a screen is loaded before it appears
        next = AppearanceState::Appearing;
        appearance_ = next;
        lastAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (!isAppearingOrAppeared()) return;
        next = AppearanceState::Disappearing;
        appearance_ = next;
        lastAnimated_ = animated;
        viewWillDisappear(animated);
    }
    // The callback may have started another transition; forward only what still holds.
    if (appearance_ != next) return;
    // Children get the same begin, so one call moves a whole containment subtree.
    for (auto& child : childrenSharingAppearance()) child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
    auto keep = weak_from_this().lock();
    bool animated = lastAnimated_;
    if (appearance_ == AppearanceState::Appearing) {
        appearance_ = AppearanceState::Appeared;
        viewDidAppear(animated);
        // When viewDidAppear has started another transition, children are left alone.
        if (appearance_ != AppearanceState::Appeared) return;
        for (auto& child : childrenSharingAppearance()) child->settleAppearance(true, animated);
    } else if (appearance_ == AppearanceState::Disappearing) {
        appearance_ = AppearanceState::Disappeared;
        viewDidDisappear(animated);
        if (appearance_ != AppearanceState::Disappeared) return;
        for (auto& child : childrenSharingAppearance()) child->settleAppearance(false, animated);
    }
}

void ViewController::settleAppearance(bool appeared, bool animated) {
    if (appeared) {
        // From Disappeared, settling to appeared runs begin (Appearing, viewWillAppear) then end
        // (Appeared, viewDidAppear); a transition already under way in that direction is only
        // ended.
        if (appearance_ == AppearanceState::Appeared) return;
        if (appearance_ != AppearanceState::Appearing) beginAppearanceTransition(true, animated);
    } else {
        if (appearance_ == AppearanceState::Disappeared) return;
        if (appearance_ != AppearanceState::Disappearing) beginAppearanceTransition(false, animated);
    }
    endAppearanceTransition();
}

void ViewController::transitionBetween(const std::shared_ptr<ViewController>& from,
                                       const std::shared_ptr<ViewController>& to, bool animated,
                                       const std::function<void()>& swap) {
    auto keep = weak_from_this().lock();
    // Callbacks depend on whether this container is appearing or has appeared.
    bool live = isAppearingOrAppeared();
    bool changes = from != to;
    // The incoming view loads when the container is live or loaded, so swap can place it.
    if (to && (live || isViewLoaded())) to->view();
    if (live && changes) {
        if (from) from->beginAppearanceTransition(false, animated);
        if (to) to->beginAppearanceTransition(true, animated);
    }
    // The swap runs between the will and did callbacks.
    if (swap) swap();
    if (live && changes) {
        if (to && to->isViewLoaded()) to->view()->layoutIfNeeded();
        if (from) from->endAppearanceTransition();
        if (to) to->endAppearanceTransition();
    } else if (!live && from && changes) {
        from->settleAppearance(false, animated);
    }
}

// typeid on *this yields the dynamic type, so subclasses report their own name without overriding.
std::string ViewController::className() const { return typeNameOf(typeid(*this)); }

}  // namespace platform
