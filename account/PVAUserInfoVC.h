#pragma once

#include <memory>

#include "kit/PBBaseVC.h"

class UserInfo;

// The left menu: who is logged in, the two balances, the rows that open the
// wallet and community screens, and logout.
class PVAUserInfoVC : public PBBaseVC {
public:
    // Writes the record into the header labels.
    void reloadTopView(const UserInfo& user);
    std::string className() const override { return "PVAUserInfoVC"; }
};
