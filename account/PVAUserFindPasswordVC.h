#pragma once

#include "kit/PBBaseVC.h"

// Password recovery: an empty screen that nothing opens yet.
class PVAUserFindPasswordVC : public PBBaseVC {
public:
    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;
};
