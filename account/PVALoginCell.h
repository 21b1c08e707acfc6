#pragma once

#include <string>

#include "account/PVAAccountForm.h"

// One input row of the login screen: a caption and its field.
class PVALoginCell : public PVAFormInputCell {
public:
    static constexpr const char* kIdentifier = "PVALoginCell";

    PVALoginCell();

    std::string className() const override { return "PVALoginCell"; }
};
