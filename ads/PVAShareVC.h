#pragma once

#include "kit/PBBaseVC.h"

class PVAShareVC : public PBBaseVC {
public:
    std::string className() const override { return "PVAShareVC"; }
};
