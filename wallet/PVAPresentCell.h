#pragma once

#include <string>

#include "account/PVAAccountForm.h"

// One row of the gift form: a 60-point caption and its field.
class PVAPresentCell : public PVAFormInputCell {
public:
    static constexpr const char* kIdentifier = "PVAPresentCell";

    PVAPresentCell();

    std::string className() const override { return "PVAPresentCell"; }
};
