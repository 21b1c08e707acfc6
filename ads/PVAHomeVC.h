#pragma once

#include "kit/PBBaseVC.h"

class PVAHomeVC : public PBBaseVC {
public:
    std::string className() const override { return "PVAHomeVC"; }
};
