#pragma once

#include <cstdint>

// Told which button of the tab bar view was tapped.
class PVATabBarDelegate {
public:
    virtual ~PVATabBarDelegate() = default;
    virtual void tabBarClick(int64_t index) = 0;
};
