#pragma once

#include <optional>
#include <string>

#include "social/SAData.h"

// A web page without image; music and video build on it.
class SAUrlData : public SAData {
public:
    std::optional<std::string> mTitle;
    std::optional<std::string> mDescription;
    std::optional<std::string> mUrl;
};
