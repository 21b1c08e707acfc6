/*
 * Swaps and shows a window's screens, and tracks the key window in one weak, process-wide slot.
 * setRootViewController and makeKeyAndVisible both find the front screen by walking the presented
 * chain from the root. They run its appearance callbacks only once the window is visible. Before
 * that, a replaced front screen is settled straight to disappeared instead of going through the
 * will/did pairs.
 */
#include "platform/ui/Window.h"

#include "platform/ui/ViewController.h"

namespace platform {

namespace {
// Weak, so the slot never keeps a window alive; once that window is freed, keyWindow returns null.
std::weak_ptr<Window>& keyWindowSlot() {
    static std::weak_ptr<Window> slot;
    return slot;
}

std::shared_ptr<ViewController> frontOf(std::shared_ptr<ViewController> root) {
    while (root && root->presentedViewController()) root = root->presentedViewController();
    return root;
}
}  // namespace

std::shared_ptr<Window> View::window() const {
    const View* v = this;
    // Climbs to the topmost superview; a view is in a window only when that top view is a Window.
    for (auto parent = v->superview(); parent; parent = parent->superview()) v = parent.get();
    auto* w = dynamic_cast<const Window*>(v);
    if (!w) return nullptr;
    return std::const_pointer_cast<Window>(std::static_pointer_cast<const Window>(w->shared_from_this()));
}

std::shared_ptr<ViewController> Window::frontViewController() const { return frontOf(root_); }

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (controller == root_) return;
    // Holds the window for the whole swap; shared_from_this requires the window to be owned by a
    // shared_ptr.
    auto keep = std::static_pointer_cast<Window>(shared_from_this());
    auto oldFront = frontOf(root_);
    std::vector<std::shared_ptr<View>> oldViews;
    // Collects the views of the root and of every screen presented above it, so the whole old
    // stack leaves the window.
    for (auto c = root_; c; c = c->presentedViewController())
        if (c->isViewLoaded()) oldViews.push_back(c->view());

    root_ = controller;
    // Loading first means the new screen's viewDidLoad runs before its "will appear".
    if (controller) controller->view();
    if (visible_) {
        if (oldFront) oldFront->beginAppearanceTransition(false, false);
        if (controller) controller->beginAppearanceTransition(true, false);
    }
    // The new screen takes the old one's place, under anything added to the window since.
    size_t index = 0;
    const auto& children = subviews();
    for (size_t i = 0; i < children.size(); ++i)
        if (oldFront && oldFront->isViewLoaded() && children[i] == oldFront->view()) index = i;
    for (auto& v : oldViews)
        if (v->superview().get() == this) v->removeFromSuperview();
    if (controller) {
        auto shown = controller->view();
        shown->setFrame(bounds());
        // The index was taken before the old views were removed, so it is clamped to the now
        // shorter subview list.
        insertSubview(shown, std::min(index, subviews().size()));
    }
    if (visible_) {
        if (controller) controller->view()->layoutIfNeeded();
        if (oldFront) oldFront->endAppearanceTransition();
        if (controller) controller->endAppearanceTransition();
    } else if (oldFront) {
        oldFront->settleAppearance(false, false);
    }
}

void Window::makeKeyAndVisible() {
    auto self = std::static_pointer_cast<Window>(shared_from_this());
    keyWindowSlot() = self;
    setHidden(false);
    // A second call still makes the window key but sends no appearance callbacks.
    if (visible_) return;
    visible_ = true;
    if (auto front = frontOf(root_)) {
        front->beginAppearanceTransition(true, false);
        if (front->isViewLoaded()) front->view()->layoutIfNeeded();
        front->endAppearanceTransition();
    }
}

bool Window::isKeyWindow() const { return keyWindowSlot().lock().get() == this; }

std::shared_ptr<Window> Window::keyWindow() { return keyWindowSlot().lock(); }

void Window::resetKeyWindow() { keyWindowSlot().reset(); }

}  // namespace platform
