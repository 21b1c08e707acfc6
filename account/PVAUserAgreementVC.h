#pragma once

#include "kit/PBBaseVC.h"

// The user agreement: an empty screen that nothing opens yet.
class PVAUserAgreementVC : public PBBaseVC {
public:
    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;
};
