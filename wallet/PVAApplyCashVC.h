#pragma once

#include <string>
#include <vector>

#include "kit/PBBaseVC.h"
#include "platform/core/Foundation.h"

// The withdrawal request, opened from the cash account with its cards.
class PVAApplyCashVC : public PBBaseVC {
public:
    // A copy of the cash account's cards when it was opened.
    std::vector<platform::Json> cardList;

    std::string className() const override { return "PVAApplyCashVC"; }
};
