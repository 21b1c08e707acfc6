#pragma once

#include <memory>
#include <vector>

#include "platform/ui/NavigationBar.h"
#include "platform/ui/ViewController.h"

namespace platform {

// A stack of screens; the top one fills the controller's view. Pushes and pops
// complete at once (animated or not) with the appearance callbacks in order:
// old "will disappear", new "will appear", old "did disappear", new "did appear".
class NavigationController : public ViewController {
public:
    using Stack = std::vector<std::shared_ptr<ViewController>>;

    NavigationController();
    // Subclasses name themselves: NavigationController::initWithRootViewController<PVANavigationVC>(root).
    template <class T>
    static std::shared_ptr<T> initWithRootViewController(std::shared_ptr<ViewController> root) {
        auto nav = std::make_shared<T>();
        nav->setViewControllers({std::move(root)}, false);
        return nav;
    }

    const Stack& viewControllers() const { return stack_; }
    std::shared_ptr<ViewController> topViewController() const;
    // The top screen, or what it presents.
    std::shared_ptr<ViewController> visibleViewController() const;

    // A controller already in the stack, or another navigation controller, is refused.
    virtual void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated);
    // Returns the popped screen; the root is never popped.
    virtual std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    virtual Stack popToRootViewControllerAnimated(bool animated);
    // Pops down to `controller`; a controller not in the stack changes nothing.
    virtual Stack popToViewController(const std::shared_ptr<ViewController>& controller, bool animated);
    virtual void setViewControllers(Stack controllers, bool animated);

    bool navigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    std::shared_ptr<NavigationBar> navigationBar() const { return bar_; }

    void loadView() override;

protected:
    std::vector<std::shared_ptr<ViewController>> childrenSharingAppearance() const override;
    void attachChildViews() override;

private:
    void changeStack(Stack next, bool animated);
    void showTopView();

    Stack stack_;
    std::shared_ptr<NavigationBar> bar_;
    bool barHidden_ = false;
};

}  // namespace platform
