#pragma once

#include <optional>
#include <string>

#include "social/WXData.h"

// A bare web page address.
class WXUrlData : public WXData {
public:
    std::optional<std::string> mUrl;
};
