/*
 * The payload of a text share: its optional text.
 */
#pragma once

#include <optional>
#include <string>

#include "social/WXData.h"

class WXTextData : public WXData {
public:
    std::optional<std::string> mText;
};
