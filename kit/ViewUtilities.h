#pragma once

// View-tree searches, edge and centre setters and bounds accessors. The plain
// frame accessors (left, top, right, bottom, width, height, origin, size and
// their setters) are the one set on platform::View.

#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"

namespace platform {
class ViewController;
}

using ViewPredicate = std::function<bool(const platform::View&)>;
using ViewList = std::vector<std::shared_ptr<platform::View>>;

// Downwards, depth first: the receiver, then each subview's tree in order.
std::shared_ptr<platform::View> viewMatchingPredicate(const std::shared_ptr<platform::View>& view,
                                                      const ViewPredicate& predicate);
ViewList viewsMatchingPredicate(const std::shared_ptr<platform::View>& view, const ViewPredicate& predicate);
ViewList viewsWithTag(const std::shared_ptr<platform::View>& view, int64_t tag);
// The text input that is first responder, when it is the receiver or below it.
std::shared_ptr<platform::View> firstResponder(const std::shared_ptr<platform::View>& view);

// Upwards: the receiver, then each superview.
std::shared_ptr<platform::View> firstSuperviewMatchingPredicate(const std::shared_ptr<platform::View>& view,
                                                                const ViewPredicate& predicate);
std::shared_ptr<platform::View> firstSuperviewWithTag(const std::shared_ptr<platform::View>& view, int64_t tag);
bool viewOrAnySuperviewMatchesPredicate(const std::shared_ptr<platform::View>& view, const ViewPredicate& predicate);
// True when `other` is the receiver or one of its superviews.
bool isSuperviewOfView(const platform::View& view, const platform::View& other);
// True when the receiver is `other` or one of other's superviews.
bool isSubviewOfView(const platform::View& view, const platform::View& other);
// The controller next up the responder chain: the one whose view is the
// receiver or, failing that, its nearest superview that is a controller's view.
// Controllers are found through the window the view is in; nullptr outside one.
std::shared_ptr<platform::ViewController> firstViewController(const std::shared_ptr<platform::View>& view);

template <typename T>
bool isKindOf(const platform::View& view) {
    return dynamic_cast<const T*>(&view) != nullptr;
}
template <typename T>
std::shared_ptr<T> viewOfClass(const std::shared_ptr<platform::View>& view) {
    return std::dynamic_pointer_cast<T>(viewMatchingPredicate(view, isKindOf<T>));
}
template <typename T>
std::shared_ptr<T> viewWithTag(const std::shared_ptr<platform::View>& view, int64_t tag) {
    return std::dynamic_pointer_cast<T>(
        viewMatchingPredicate(view, [tag](const platform::View& v) { return v.tag() == tag && isKindOf<T>(v); }));
}
template <typename T>
ViewList viewsOfClass(const std::shared_ptr<platform::View>& view) {
    return viewsMatchingPredicate(view, isKindOf<T>);
}
template <typename T>
ViewList viewsWithTag(const std::shared_ptr<platform::View>& view, int64_t tag) {
    return viewsMatchingPredicate(view, [tag](const platform::View& v) { return v.tag() == tag && isKindOf<T>(v); });
}
template <typename T>
std::shared_ptr<T> firstSuperviewOfClass(const std::shared_ptr<platform::View>& view) {
    return std::dynamic_pointer_cast<T>(firstSuperviewMatchingPredicate(view, isKindOf<T>));
}
template <typename T>
std::shared_ptr<T> firstSuperviewWithTag(const std::shared_ptr<platform::View>& view, int64_t tag) {
    return std::dynamic_pointer_cast<T>(firstSuperviewMatchingPredicate(
        view, [tag](const platform::View& v) { return v.tag() == tag && isKindOf<T>(v); }));
}
template <typename T>
bool viewOrAnySuperviewIsKindOfClass(const std::shared_ptr<platform::View>& view) {
    return viewOrAnySuperviewMatchesPredicate(view, isKindOf<T>);
}

// Both edges at once: origin = first value, extent = second - first.
void setLeft(platform::View& view, double left, double right);
void setTop(platform::View& view, double top, double bottom);
// Extent = first value, origin = second - first.
void setWidth(platform::View& view, double width, double right);
void setHeight(platform::View& view, double height, double bottom);

// The centre's coordinates (not the origin's); setting one keeps the other.
double x(const platform::View& view);
double y(const platform::View& view);
void setX(platform::View& view, double x);
void setY(platform::View& view, double y);

platform::Size boundsSize(const platform::View& view);
void setBoundsSize(platform::View& view, platform::Size size);
double boundsWidth(const platform::View& view);
void setBoundsWidth(platform::View& view, double width);
double boundsHeight(const platform::View& view);
void setBoundsHeight(platform::View& view, double height);
// (0, 0, bounds width, bounds height) and its middle.
platform::Rect contentBounds(const platform::View& view);
platform::Point contentCenter(const platform::View& view);

// A fade between the view's old and new look; a headless view changes at once.
// The completion runs on the main queue once `duration` seconds have passed.
void crossfadeWithDuration(platform::View& view, double duration, std::function<void()> completion = {});
