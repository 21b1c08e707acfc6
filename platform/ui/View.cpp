/*
 * Keeps each view's geometry and its place in the view tree. frame_ is in the superview's bounds
 * coordinates, and its size is the bounds size times scale_, so setters keep the two consistent
 * around a fixed centre. Tree edits go through insertSubview and removeFromSuperview, which update
 * the owning subviews_ vector and the weak superview_ link, then call didMoveToSuperview and
 * notify the moved subtree with didMoveToWindow. Hit testing goes down the tree with the same
 * frame, scale and bounds arithmetic that conversions use going up.
 */
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>

#include "platform/core/MainQueue.h"

namespace platform {

View::~View() = default;

// The bounds size is derived by dividing by the scale: at scale 2 a 100×50 frame gives 50×25
// bounds. The bounds origin is never touched here, and only a size change marks the view for
// layout.
void View::setFrame(Rect frame) {
    bool resized = frame.size != frame_.size;
    frame_ = frame;
    // A move keeps the bounds as they are, so a scaled view does not drift.
    if (resized) {
        bounds_.size = scale_ == 1 ? frame.size : Size{frame.width() / scale_, frame.height() / scale_};
        needsLayout_ = true;
    }
}

void View::setBounds(Rect bounds) {
    bool resized = bounds.size != bounds_.size;
    // The centre stays put when the bounds size changes.
    if (resized) {
        Point c = center();
        // The new frame is the new bounds size times the scale, centred on the old centre: centre
        // (50,50), scale 1, bounds 40×40 gives frame (30,30,40,40).
        double w = bounds.width() * scale_, h = bounds.height() * scale_;
        frame_ = {c.x - w / 2, c.y - h / 2, w, h};
        needsLayout_ = true;
    }
    // A bounds origin change (scrolling) always applies but does not mark the view for layout.
    bounds_ = bounds;
}

void View::setTransformScale(double scale) {
    if (!(std::isfinite(scale) && scale > 0) || scale == scale_) return;
    // The centre is read before scale_ changes so the frame rescales around it: 100×100 bounds
    // centred at (50,50) at scale 2 give frame (-50,-50,200,200). Layout is not marked because the
    // bounds size is unchanged.
    Point c = center();
    scale_ = scale;
    double w = bounds_.width() * scale, h = bounds_.height() * scale;
    frame_ = {c.x - w / 2, c.y - h / 2, w, h};
}

// Uses the frame size, which already includes the scale.
void View::setCenter(Point c) { setOrigin({c.x - frame_.width() / 2, c.y - frame_.height() / 2}); }

void View::setLeft(double x) { setOrigin({x, frame_.y()}); }
void View::setTop(double y) { setOrigin({frame_.x(), y}); }
// Right and bottom keep the current size and only move the origin.
void View::setRight(double right) { setLeft(right - frame_.width()); }
void View::setBottom(double bottom) { setTop(bottom - frame_.height()); }
void View::setWidth(double w) { setSize({w, frame_.height()}); }
void View::setHeight(double h) { setSize({frame_.width(), h}); }
void View::setCenterX(double x) { setCenter({x, centerY()}); }
void View::setCenterY(double y) { setCenter({centerX(), y}); }
// Every accessor setter ends in setFrame, so a subclass overriding setFrame sees all of them.
void View::setOrigin(Point p) { setFrame({p, frame_.size}); }
void View::setSize(Size s) { setFrame({frame_.origin, s}); }

// Appending makes the view frontmost, since hitTest walks subviews from the back of the vector.
void View::addSubview(const std::shared_ptr<View>& view) { insertSubview(view, subviews_.size()); }

void View::insertSubview(const std::shared_ptr<View>& view, size_t index) {
    if (!view || view.get() == this) return;
    auto keep = view;  // it may be ours already; keep it alive while it moves
    if (auto old = view->superview()) {
        auto& siblings = old->subviews_;
        auto it = std::find(siblings.begin(), siblings.end(), view);
        if (it != siblings.end()) {
            // Moving later within the same parent: erasing first shifts later slots down by one.
            // [A,B,C] with A moved to index 3 becomes [B,C], index 2, then [B,C,A].
            if (old.get() == this && static_cast<size_t>(it - siblings.begin()) < index) --index;
            siblings.erase(it);
        }
    }
    // An index past the end appends.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
    // Only subviews_ owns children; the back link is weak.
    view->superview_ = weak_from_this();
    // didMoveToSuperview runs on the moved view only, after its link is set; the window
    // notification then covers its whole subtree.
    view->didMoveToSuperview();
    view->notifyWindowChange();
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == sibling; });
    // An unknown sibling appends the view at the front; otherwise it takes the sibling's slot,
    // pushing the sibling one place toward the front.
    insertSubview(view, it == subviews_.end() ? subviews_.size() : static_cast<size_t>(it - subviews_.begin()));
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == sibling; });
    // One past the sibling places the view just in front of it.
    insertSubview(view, it == subviews_.end() ? subviews_.size() : static_cast<size_t>(it - subviews_.begin()) + 1);
}

void View::removeFromSuperview() {
    auto parent = superview();
    if (!parent) return;
    // Holds this view while it is erased from the parent's vector, which may have been its last
    // owner.
    auto self = shared_from_this();
    std::erase(parent->subviews_, self);
    superview_.reset();
    didMoveToSuperview();
    notifyWindowChange();
}

void View::bringSubviewToFront(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    auto v = *it;
    subviews_.erase(it);
    // The back of the vector is frontmost for hitTest.
    subviews_.push_back(v);
}

void View::sendSubviewToBack(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    auto v = *it;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), v);
}

bool View::isDescendantOf(const View* ancestor) const {
    // A view counts as its own descendant; a null ancestor always gives false.
    for (const View* v = this; v; ) {
        if (v == ancestor) return true;
        auto parent = v->superview_.lock();
        v = parent.get();
    }
    return false;
}

std::shared_ptr<View> View::viewWithTag(int64_t tag) {
    // Pre-order: this view, then children in subviews_ order. Tags default to 0, so viewWithTag(0)
    // matches the first untagged view.
    if (tag_ == tag) return shared_from_this();
    for (auto& child : subviews_)
        if (auto found = child->viewWithTag(tag)) return found;
    return nullptr;
}

void View::layoutIfNeeded() {
    if (needsLayout_) {
        // Cleared before layoutSubviews, so a layoutSubviews that marks the view again leaves the
        // flag set for the next pass.
        needsLayout_ = false;
        layoutSubviews();
    }
    // Children follow their parent because its layoutSubviews may resize them; the copy lets
    // layout edit the tree.
    for (auto& child : std::vector(subviews_)) child->layoutIfNeeded();
}

// The base sizeThatFits returns its argument, so on a plain View this keeps the size.
void View::sizeToFit() { setSize(sizeThatFits(frame_.size)); }

std::shared_ptr<View> View::hitTest(Point p) {
    // A refused view hides its whole subtree from the hit, including subviews that extend outside
    // its bounds.
    if (hidden_ || alpha_ < 0.01 || !interaction_ || !pointInside(p)) return nullptr;
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        const auto& child = *it;
        // Parent point to child bounds coordinates: subtract the frame origin, divide by the
        // scale, add the bounds origin. Frame origin (10,10), scale 2, bounds origin (0,0):
        // (30,20) becomes (10,5).
        Point local{(p.x - child->frame_.x()) / child->scale_ + child->bounds_.x(),
                    (p.y - child->frame_.y()) / child->scale_ + child->bounds_.y()};
        if (auto hit = child->hitTest(local)) return hit;
    }
    // No subview took the point, so this view is the deepest hit.
    return shared_from_this();
}

Point View::convertToView(Point p, const View* other) const {
    // Up to window coordinates, then down into `other`.
    Point w = p;
    for (const View* v = this; v; ) {
        auto parent = v->superview_.lock();
        if (!parent) break;
        // The inverse of the hitTest step, applied per view up to the root; the root's own frame
        // is not applied because its coordinates are the window's.
        w = {(w.x - v->bounds_.x()) * v->scale_ + v->frame_.x(), (w.y - v->bounds_.y()) * v->scale_ + v->frame_.y()};
        v = parent.get();
    }
    return other ? other->fromWindow(w) : w;
}

Rect View::convertRectToView(Rect r, const View* other) const {
    // Sizes use the ratio of accumulated scales: a rect inside a scale-2 parent is twice as large
    // in window coordinates.
    double s = windowScale() / (other ? other->windowScale() : 1);
    return {convertToView(r.origin, other), {r.width() * s, r.height() * s}};
}

double View::windowScale() const {
    double s = 1;
    for (const View* v = this; v;) {
        auto parent = v->superview_.lock();
        if (!parent) break;
        // The root's scale is left out, matching convertToView, which also stops at the root.
        s *= v->scale_;
        v = parent.get();
    }
    return s;
}

Point View::convertFromView(Point p, const View* other) const {
    // Goes through window coordinates: `other` up to the window, then down into this view.
    return fromWindow(other ? other->convertToView(p, nullptr) : p);
}

Point View::fromWindow(Point p) const {
    // The root's coordinates are the window's.
    auto parent = superview_.lock();
    if (!parent) return p;
    // Recurses to the root first, then applies each level on the way down, so an ancestor's bounds
    // origin shifts every descendant.
    Point q = parent->fromWindow(p);
    return {(q.x - frame_.x()) / scale_ + bounds_.x(), (q.y - frame_.y()) / scale_ + bounds_.y()};
}

bool View::isVisibleOnScreen() const {
    for (const View* v = this; v; ) {
        // Only hidden and alpha are checked, not whether the view is in a window or inside its
        // ancestors' bounds.
        if (v->hidden_ || v->alpha_ < 0.01) return false;
        auto parent = v->superview_.lock();
        v = parent.get();
    }
    return true;
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> g) {
    // The same recognizer added twice is listed twice; removal drops every entry for it.
    if (g) gestures_.push_back(std::move(g));
}

void View::removeGestureRecognizer(const GestureRecognizer* g) {
    std::erase_if(gestures_, [g](auto& x) { return x.get() == g; });
}

void View::animate(double duration, const std::function<void()>& changes, std::function<void(bool)> completion,
                   double delay) {
    // Changes apply synchronously with nothing interpolated; the completion always gets true,
    // after duration plus delay, negatives counting as zero.
    if (changes) changes();
    if (!completion) return;
    MainQueue::after(std::max(0.0, duration) + std::max(0.0, delay),
                     [completion = std::move(completion)] { completion(true); });
}

void View::notifyWindowChange() {
    // The parent's hook runs before its children's; the copy lets hooks edit the tree.
    didMoveToWindow();
    for (auto& child : std::vector(subviews_)) child->notifyWindowChange();
}

}  // namespace platform
