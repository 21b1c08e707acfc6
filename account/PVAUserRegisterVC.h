#pragma once

#include "kit/PBBaseVC.h"

// Registration: an empty screen that nothing opens yet.
class PVAUserRegisterVC : public PBBaseVC {
public:
    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;
};
