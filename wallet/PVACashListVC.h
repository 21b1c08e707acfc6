#pragma once

#include <string>

#include "kit/PBBaseVC.h"

// The withdrawal records, opened from the cash account.
class PVACashListVC : public PBBaseVC {
public:
    std::string className() const override { return "PVACashListVC"; }
};
