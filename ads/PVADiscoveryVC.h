#pragma once

#include "kit/PBBaseVC.h"

class PVADiscoveryVC : public PBBaseVC {
public:
    std::string className() const override { return "PVADiscoveryVC"; }
};
