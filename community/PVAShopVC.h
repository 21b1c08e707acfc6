#pragma once

#include "kit/PBBaseVC.h"

class PVAShopVC : public PBBaseVC {
public:
    std::string className() const override { return "PVAShopVC"; }
};
