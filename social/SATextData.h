#pragma once

#include <optional>
#include <string>

#include "social/SAData.h"

// The text of a post.
class SATextData : public SAData {
public:
    std::optional<std::string> mText;
};
