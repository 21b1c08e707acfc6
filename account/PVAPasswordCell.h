#pragma once

#include <string>

#include "account/PVAAccountForm.h"

// One input row of the change-password screen: a caption and a secure field.
class PVAPasswordCell : public PVAFormInputCell {
public:
    static constexpr const char* kIdentifier = "PVAPasswordCell";

    PVAPasswordCell();

    std::string className() const override { return "PVAPasswordCell"; }
};
