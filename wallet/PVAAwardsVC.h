#pragma once

#include "kit/PBBaseVC.h"

class PVAAwardsVC : public PBBaseVC {
public:
    std::string className() const override { return "PVAAwardsVC"; }
};
