/*
 * Pins each screen to upright portrait: only that orientation is accepted, autorotation is
 * refused, and the mask and preferred orientation are both portrait.
 */
#include "kit/PBBaseVC.h"

void PBBaseVC::viewDidLoad() { platform::ViewController::viewDidLoad(); }

void PBBaseVC::didReceiveMemoryWarning() { platform::ViewController::didReceiveMemoryWarning(); }

bool PBBaseVC::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) {
    // Upside-down portrait is refused too.
    return orientation == platform::InterfaceOrientationPortrait;
}

bool PBBaseVC::shouldAutorotate() { return false; }

uint64_t PBBaseVC::supportedInterfaceOrientations() { return platform::InterfaceOrientationMaskPortrait; }

platform::InterfaceOrientation PBBaseVC::preferredInterfaceOrientationForPresentation() {
    return platform::InterfaceOrientationPortrait;
}
