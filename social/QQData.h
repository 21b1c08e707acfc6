#pragma once

#include <cstdint>

// What is shared to QQ. `mType` is the target: 0 a QQ chat, 1 QZone (the
// page kinds send every value but 0 to QZone). Each kind derives from this class.
class QQData {
public:
    virtual ~QQData() = default;
    int64_t mType = 0;
};
