#pragma once

#include "kit/PBBaseVC.h"

class PVAMerchantVC : public PBBaseVC {
public:
    std::string className() const override { return "PVAMerchantVC"; }
};
