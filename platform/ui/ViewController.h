#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/ui/InterfaceOrientation.h"
#include "platform/ui/MotionEvent.h"
#include "platform/ui/View.h"

namespace platform {

class NavigationController;
class TabBarController;

// Where a controller stands in its appear/disappear cycle.
enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };

// Manages one screen's view. The view is made on first use (loadView, then
// viewDidLoad, once). Containers own their children; the parent and presenting
// links back up are weak. Appearance callbacks come in the platform's order:
// the disappearing screen's "will", the appearing screen's "will", then the two
// "did"s. Transitions complete at once, whether animated or not, so a test sees
// the final screen without moving the clock.
class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    ViewController() = default;
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The view, loaded on first use.
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return view_ != nullptr; }
    // For loadView overrides: the view this controller manages.
    void setView(std::shared_ptr<View> view);

    virtual void loadView();  // a plain view the size of the main screen
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }
    virtual void didReceiveMemoryWarning() {}

    const std::string& title() const { return title_; }
    virtual void setTitle(std::string title) { title_ = std::move(title); }

    // Rotation. The defaults are the platform's: upright portrait for the old
    // question, any orientation but upside down for the new ones.
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation);
    virtual bool shouldAutorotate();
    virtual uint64_t supportedInterfaceOrientations();
    virtual InterfaceOrientation preferredInterfaceOrientationForPresentation();

    // Containment.
    std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
    void addChildViewController(const std::shared_ptr<ViewController>& child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController* parent) { (void)parent; }
    virtual void didMoveToParentViewController(ViewController* parent) { (void)parent; }
    // The nearest navigation or tab-bar controller up the parent chain, if any.
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;

    // Full-screen modal presentation. The presenting side is the outermost
    // container of this controller; it must be on screen in a window and not
    // already presenting, otherwise nothing happens (and completion does not run).
    void presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                               std::function<void()> completion = {});
    // Called on the presenter or on the presented screen: dismisses what is
    // presented above, stacked presentations included.
    void dismissViewController(bool animated, std::function<void()> completion = {});
    std::shared_ptr<ViewController> presentedViewController() const;
    std::shared_ptr<ViewController> presentingViewController() const;

    // Appearance bookkeeping, also used by containers for their children.
    // Repeated calls that would not change the state do nothing, so no screen
    // hears "will appear" twice in a row.
    AppearanceState appearanceState() const { return appearance_; }
    bool isAppearingOrAppeared() const;
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    // Brings this controller to fully appeared or disappeared, calling the
    // "will" first when it has not been called.
    void settleAppearance(bool appeared, bool animated);

    // First responder. A screen that answers canBecomeFirstResponder can hold
    // it, and then hears motion events (a shake). There is one first responder
    // in the process: a text input taking over drops the screen, and the
    // screen taking over asks an editing text input to resign first.
    virtual bool canBecomeFirstResponder() { return false; }
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;
    static std::shared_ptr<ViewController> firstResponder();
    // Drops the screen that holds first responder, without callbacks (a text
    // input took over; a fresh test).
    static void dropFirstResponder();
    // Motion events, delivered to the first responder; nothing by default.
    virtual void motionBegan(EventSubtype motion, const MotionEvent& event) {
        (void)motion;
        (void)event;
    }
    virtual void motionEnded(EventSubtype motion, const MotionEvent& event) {
        (void)motion;
        (void)event;
    }
    virtual void motionCancelled(EventSubtype motion, const MotionEvent& event) {
        (void)motion;
        (void)event;
    }

    // Runs `work` once on the main queue after `seconds`; the call holds this
    // screen until it has run, even when the screen has been left meanwhile.
    void performAfterDelay(double seconds, std::function<void()> work);

    // The class name, for the screen print and the registry ("PVAHomeVC").
    virtual std::string className() const;

protected:
    // The children whose views are on screen while this controller's view is;
    // they hear its appearance callbacks. None by default.
    virtual std::vector<std::shared_ptr<ViewController>> childrenSharingAppearance() const { return {}; }
    // Containers put their children's views into their own view here, after
    // loadView and before viewDidLoad.
    virtual void attachChildViews() {}
    // Runs the appear/disappear callbacks of a switch between two screens and
    // calls `swap` between the "will"s and the "did"s. Callbacks only run while
    // this controller is on screen.
    void transitionBetween(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                           bool animated, const std::function<void()>& swap);

private:
    std::shared_ptr<ViewController> outermostAncestor();
    void dismissPresented(bool animated);

    std::shared_ptr<View> view_;
    bool loadingView_ = false;
    std::string title_;
    AppearanceState appearance_ = AppearanceState::Disappeared;
    bool lastAnimated_ = false;
    std::weak_ptr<ViewController> parent_;
    std::vector<std::shared_ptr<ViewController>> children_;
    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
};

// The demangled dynamic type of an object without its namespace ("PVAHomeVC").
std::string typeNameOf(const std::type_info& type);

}  // namespace platform
