#pragma once

#include <cstdint>

// What is shared to WeChat. `mType` is the WeChat scene, handed over unchanged
// (1 is Moments). Each kind of share derives from this class.
class WXData {
public:
    virtual ~WXData() = default;
    int64_t mType = 0;
};
