#pragma once

#include "platform/ui/NavigationController.h"

// The base of the app's navigation controllers: the screen on top of the stack
// answers every rotation question for the whole stack. An empty stack answers
// no, with no orientations.
class PBBaseNavigationVC : public platform::NavigationController {
public:
    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;
    bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;
    bool shouldAutorotate() override;
    uint64_t supportedInterfaceOrientations() override;
    platform::InterfaceOrientation preferredInterfaceOrientationForPresentation() override;
};
