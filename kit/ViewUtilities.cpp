/*
 * Searches the view tree with a caller's predicate, either down through subviews or up through
 * superviews. A view's controller is resolved by mapping every loaded controller under its
 * window's root. The tag, class and responder searches are just predicates passed to those two
 * walks. Each geometry helper reads one of frame, center or bounds, changes part of it and writes
 * it back whole.
 */
#include "kit/ViewUtilities.h"

#include <map>

#include "platform/core/MainQueue.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using platform::View;

namespace {

void collect(const std::shared_ptr<View>& view, const ViewPredicate& predicate, ViewList& out) {
    // Pre-order: a view is appended before any of its descendants, so the list runs in the order
    // viewMatchingPredicate would find them.
    if (predicate(*view)) out.push_back(view);
    for (const auto& sub : view->subviews()) collect(sub, predicate, out);
}

// Every controller reachable from `controller` (children and presented screens)
// whose view is loaded, by that view. Views are not loaded here.
void mapControllers(const std::shared_ptr<platform::ViewController>& controller,
                    std::map<const View*, std::shared_ptr<platform::ViewController>>& out) {
    if (!controller) return;
    // An unloaded controller is left out of the map, but its children and presentations are still
    // visited.
    if (controller->isViewLoaded()) out.emplace(controller->view().get(), controller);
    for (const auto& child : controller->childViewControllers()) mapControllers(child, out);
    // A presentation belongs to the outermost container; its children share it.
    if (!controller->parentViewController()) mapControllers(controller->presentedViewController(), out);
}

}  // namespace

std::shared_ptr<View> viewMatchingPredicate(const std::shared_ptr<View>& view, const ViewPredicate& predicate) {
    if (!view) return nullptr;
    // Returns on the first hit, so a matching parent hides any matching views beneath it.
    if (predicate(*view)) return view;
    for (const auto& sub : view->subviews())
        if (auto found = viewMatchingPredicate(sub, predicate)) return found;
    return nullptr;
}

ViewList viewsMatchingPredicate(const std::shared_ptr<View>& view, const ViewPredicate& predicate) {
    ViewList out;
    // A null root gives an empty list rather than reaching collect.
    if (view) collect(view, predicate, out);
    return out;
}

ViewList viewsWithTag(const std::shared_ptr<View>& view, int64_t tag) {
    return viewsMatchingPredicate(view, [tag](const View& v) { return v.tag() == tag; });
}

std::shared_ptr<View> firstResponder(const std::shared_ptr<View>& view) {
    return viewMatchingPredicate(view, [](const View& v) {
        // Views that are not text inputs never match, whatever their responder state.
        auto* input = dynamic_cast<const platform::TextInput*>(&v);
        return input && input->isFirstResponder();
    });
}

std::shared_ptr<View> firstSuperviewMatchingPredicate(const std::shared_ptr<View>& view,
                                                      const ViewPredicate& predicate) {
    // The walk starts at the receiver itself, so a view that matches its own predicate is
    // returned; a null view returns null.
    for (auto v = view; v; v = v->superview())
        if (predicate(*v)) return v;
    return nullptr;
}

std::shared_ptr<View> firstSuperviewWithTag(const std::shared_ptr<View>& view, int64_t tag) {
    return firstSuperviewMatchingPredicate(view, [tag](const View& v) { return v.tag() == tag; });
}

bool viewOrAnySuperviewMatchesPredicate(const std::shared_ptr<View>& view, const ViewPredicate& predicate) {
    return firstSuperviewMatchingPredicate(view, predicate) != nullptr;
}

bool isSuperviewOfView(const View& view, const View& other) {
    // A view counts as its own superview.
    if (&view == &other) return true;
    for (auto v = view.superview(); v; v = v->superview())
        if (v.get() == &other) return true;
    return false;
}

bool isSubviewOfView(const View& view, const View& other) { return isSuperviewOfView(other, view); }

std::shared_ptr<platform::ViewController> firstViewController(const std::shared_ptr<View>& view) {
    if (!view) return nullptr;
    std::shared_ptr<View> top = view;
    while (auto up = top->superview()) top = up;
    auto window = std::dynamic_pointer_cast<platform::Window>(top);
    if (!window) return nullptr;
    std::map<const View*, std::shared_ptr<platform::ViewController>> controllers;
    // The map is rebuilt on every call, so it reflects the controllers as they are now.
    mapControllers(window->rootViewController(), controllers);
    // Walking up from the receiver, the first view that belongs to some controller decides the
    // result.
    for (auto v = view; v; v = v->superview())
        if (auto it = controllers.find(v.get()); it != controllers.end()) return it->second;
    return nullptr;
}

void setLeft(View& view, double left, double right) {
    auto f = view.frame();
    f.origin.x = left;
    // Example: left 10 and right 50 give origin.x 10 and width 40.
    f.size.width = right - left;
    view.setFrame(f);
}

void setTop(View& view, double top, double bottom) {
    auto f = view.frame();
    f.origin.y = top;
    f.size.height = bottom - top;
    view.setFrame(f);
}

void setWidth(View& view, double width, double right) {
    auto f = view.frame();
    f.size.width = width;
    // Example: width 40 and right 100 give origin.x 60.
    f.origin.x = right - width;
    view.setFrame(f);
}

void setHeight(View& view, double height, double bottom) {
    auto f = view.frame();
    f.size.height = height;
    f.origin.y = bottom - height;
    view.setFrame(f);
}

double x(const View& view) { return view.center().x; }
double y(const View& view) { return view.center().y; }
// Only the centre changes, so the view moves without being resized.
void setX(View& view, double x) { view.setCenter({x, view.center().y}); }
void setY(View& view, double y) { view.setCenter({view.center().x, y}); }

platform::Size boundsSize(const View& view) { return view.bounds().size; }
// The bounds origin is kept; only the size changes.
void setBoundsSize(View& view, platform::Size size) { view.setBounds({view.bounds().origin, size}); }
double boundsWidth(const View& view) { return view.bounds().width(); }
void setBoundsWidth(View& view, double width) { setBoundsSize(view, {width, view.bounds().height()}); }
double boundsHeight(const View& view) { return view.bounds().height(); }
void setBoundsHeight(View& view, double height) { setBoundsSize(view, {view.bounds().width(), height}); }

// Unlike bounds, the origin here is always zero.
platform::Rect contentBounds(const View& view) { return {0, 0, view.bounds().width(), view.bounds().height()}; }
platform::Point contentCenter(const View& view) { return {view.bounds().width() * 0.5, view.bounds().height() * 0.5}; }

void crossfadeWithDuration(View&, double duration, std::function<void()> completion) {
    // Without a completion, nothing is scheduled.
    if (!completion) return;
    platform::MainQueue::after(duration, std::move(completion));
}
