#pragma once

#include "platform/ui/ViewController.h"

// The base of the app's screens: every screen stands upright in portrait and
// never rotates.
class PBBaseVC : public platform::ViewController {
public:
    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;
    bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;
    bool shouldAutorotate() override;
    uint64_t supportedInterfaceOrientations() override;
    platform::InterfaceOrientation preferredInterfaceOrientationForPresentation() override;
};
