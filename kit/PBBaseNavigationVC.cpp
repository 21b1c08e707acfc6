/*
 * The lifecycle calls go straight to the platform's navigation controller. Each rotation question
 * is forwarded to the view controller on top of the stack. With no top controller, the answers are
 * no rotation, an empty orientation mask and the unknown orientation.
 */
#include "kit/PBBaseNavigationVC.h"

void PBBaseNavigationVC::viewDidLoad() { platform::NavigationController::viewDidLoad(); }

void PBBaseNavigationVC::didReceiveMemoryWarning() { platform::NavigationController::didReceiveMemoryWarning(); }

bool PBBaseNavigationVC::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) {
    auto top = topViewController();
    return top ? top->shouldAutorotateToInterfaceOrientation(orientation) : false;
}

bool PBBaseNavigationVC::shouldAutorotate() {
    auto top = topViewController();
    return top ? top->shouldAutorotate() : false;
}

uint64_t PBBaseNavigationVC::supportedInterfaceOrientations() {
    auto top = topViewController();
    return top ? top->supportedInterfaceOrientations() : 0;
}

platform::InterfaceOrientation PBBaseNavigationVC::preferredInterfaceOrientationForPresentation() {
    auto top = topViewController();
    return top ? top->preferredInterfaceOrientationForPresentation() : platform::InterfaceOrientationUnknown;
}
