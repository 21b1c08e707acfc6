#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace platform {

class ViewController;

// The root of a view tree that is on screen. Its root view controller's view
// fills it; screens presented modally stack above that view.
class Window : public View {
public:
    using View::View;
    static std::shared_ptr<Window> create(Rect frame) { return std::make_shared<Window>(frame); }

    std::string className() const override { return "Window"; }

    std::shared_ptr<ViewController> rootViewController() const { return root_; }
    // Swaps the screen; once the window is visible the old screen disappears
    // and the new one appears.
    void setRootViewController(std::shared_ptr<ViewController> controller);
    // Makes this the key window and shows it; the root screen appears the first time.
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    bool isVisible() const { return visible_; }
    // The screen in front: the root or the last screen presented above it.
    std::shared_ptr<ViewController> frontViewController() const;

    // The window that receives touches and keyboard input, if any.
    static std::shared_ptr<Window> keyWindow();
    // Forgets the key window; for a fresh test.
    static void resetKeyWindow();

private:
    std::shared_ptr<ViewController> root_;
    bool visible_ = false;
};

}  // namespace platform
