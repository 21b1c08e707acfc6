#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

namespace platform {

class GestureRecognizer;
class Window;

// A rectangle in the view tree. Parents own their subviews; the back reference
// to the superview is weak. A subview's frame is in its superview's bounds
// coordinates, so moving a parent's bounds origin (scrolling) moves its children.
class View : public std::enable_shared_from_this<View> {
public:
    View() = default;
    explicit View(Rect frame) : frame_(frame), bounds_({0, 0}, frame.size) {}
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    static std::shared_ptr<View> create(Rect frame = {}) { return std::make_shared<View>(frame); }

    // Geometry.
    Rect frame() const { return frame_; }
    virtual void setFrame(Rect frame);
    Rect bounds() const { return bounds_; }
    virtual void setBounds(Rect bounds);
    Point center() const { return {frame_.midX(), frame_.midY()}; }
    void setCenter(Point c);
    // A uniform scale about the centre, as the platform's scale transform: the
    // bounds keep their size, the frame is the bounds scaled around the centre,
    // and drawing, hit testing and point conversions go through it. 1 is none;
    // a scale that is not a positive finite number is ignored.
    double transformScale() const { return scale_; }
    void setTransformScale(double scale);

    // The frame accessors, one set for the whole process.
    double left() const { return frame_.x(); }
    double top() const { return frame_.y(); }
    double right() const { return frame_.x() + frame_.width(); }
    double bottom() const { return frame_.y() + frame_.height(); }
    double width() const { return frame_.width(); }
    double height() const { return frame_.height(); }
    double centerX() const { return center().x; }
    double centerY() const { return center().y; }
    Point origin() const { return frame_.origin; }
    Size size() const { return frame_.size; }
    void setLeft(double x);
    void setTop(double y);
    void setRight(double right);    // moves the view so its right edge is there
    void setBottom(double bottom);  // moves the view so its bottom edge is there
    void setWidth(double w);
    void setHeight(double h);
    void setCenterX(double x);
    void setCenterY(double y);
    void setOrigin(Point p);
    void setSize(Size s);

    // Appearance.
    double alpha() const { return alpha_; }
    void setAlpha(double a) { alpha_ = a; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool h) { hidden_ = h; }
    int64_t tag() const { return tag_; }
    void setTag(int64_t t) { tag_ = t; }
    std::optional<Color> backgroundColor() const { return background_; }
    void setBackgroundColor(std::optional<Color> c) { background_ = c; }
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double w) { borderWidth_ = w; }
    Color borderColor() const { return borderColor_; }
    void setBorderColor(Color c) { borderColor_ = c; }
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double r) { cornerRadius_ = r; }
    bool clipsToBounds() const { return clips_; }
    void setClipsToBounds(bool c) { clips_ = c; }
    bool isUserInteractionEnabled() const { return interaction_; }
    void setUserInteractionEnabled(bool e) { interaction_ = e; }

    // The tree.
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, size_t index);
    void insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling);
    void insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    std::shared_ptr<View> superview() const { return superview_.lock(); }
    // The window at the root of this view's tree, when it is in one.
    std::shared_ptr<Window> window() const;
    bool isDescendantOf(const View* ancestor) const;
    // This view when its tag matches, else the first match depth-first among subviews.
    std::shared_ptr<View> viewWithTag(int64_t tag);

    // Layout.
    virtual void layoutSubviews() {}
    void setNeedsLayout() { needsLayout_ = true; }
    void layoutIfNeeded();
    virtual Size sizeThatFits(Size size) const { return size; }
    void sizeToFit();

    // Touches. Points are in this view's own (bounds) coordinates.
    virtual bool pointInside(Point p) const { return bounds_.contains(p); }
    // The deepest visible, interactive view under the point, front to back.
    virtual std::shared_ptr<View> hitTest(Point p);
    // A completed tap that reached this view in the chain from the hit view up.
    // Returns whether it was handled here.
    virtual bool handleTap(Point p) {
        (void)p;
        return false;
    }
    Point convertToView(Point p, const View* other) const;  // other == nullptr: window coordinates
    Rect convertRectToView(Rect r, const View* other) const;
    // A point of `other` (nullptr: window coordinates) in this view's own coordinates.
    Point convertFromView(Point p, const View* other) const;
    // Shown to a person: hidden views, views at (near) zero alpha and ancestors of those are not.
    bool isVisibleOnScreen() const;

    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> g);
    void removeGestureRecognizer(const GestureRecognizer* g);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestures_; }

    // For the screen print and the test driver.
    virtual std::string className() const { return "View"; }
    // The text a person reads on this view (label text, button title, field text).
    virtual std::optional<std::string> displayedText() const { return std::nullopt; }
    // Extra state for the screen print, e.g. "image=logo.png selected".
    virtual std::string describeState() const { return {}; }

    // Animations: the changes apply at once; the completion runs on the main
    // queue once `duration` has passed on the clock.
    static void animate(double duration, const std::function<void()>& changes,
                        std::function<void(bool)> completion = {}, double delay = 0);

protected:
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}

private:
    void notifyWindowChange();
    // A point in window coordinates, in this view's own coordinates.
    Point fromWindow(Point p) const;
    // How many window points one of this view's points spans.
    double windowScale() const;

    Rect frame_;
    Rect bounds_;
    double scale_ = 1;
    double alpha_ = 1;
    bool hidden_ = false;
    int64_t tag_ = 0;
    std::optional<Color> background_;
    double borderWidth_ = 0;
    Color borderColor_ = Color::blackColor();
    double cornerRadius_ = 0;
    bool clips_ = false;
    bool interaction_ = true;
    bool needsLayout_ = true;
    std::weak_ptr<View> superview_;
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<std::shared_ptr<GestureRecognizer>> gestures_;
};

}  // namespace platform
