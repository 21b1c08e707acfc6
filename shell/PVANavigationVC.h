#pragma once

#include "kit/PBBaseNavigationVC.h"

// The navigation controller used throughout the app; the screen on top decides
// rotation, as in its base.
class PVANavigationVC : public PBBaseNavigationVC {
public:
    std::string className() const override { return "PVANavigationVC"; }
};
