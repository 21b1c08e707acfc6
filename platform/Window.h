#pragma once

#include <memory>

#include "platform/View.h"

namespace platform {

class ViewController;

// The root of a view tree that is on screen.
class Window : public View {
public:
    using View::View;
    static std::shared_ptr<Window> create(Rect frame) { return std::make_shared<Window>(frame); }

    std::string className() const override { return "Window"; }

    std::shared_ptr<ViewController> rootViewController() const { return root_; }
    void setRootViewController(std::shared_ptr<ViewController> controller);
    void makeKeyAndVisible();
    bool isKeyWindow() const;

private:
    std::shared_ptr<ViewController> root_;
};

}  // namespace platform
