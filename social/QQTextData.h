/*
 * A QQ share that carries plain text.
 */
#pragma once

#include <optional>
#include <string>

#include "social/QQData.h"

// A text.
class QQTextData : public QQData {
public:
    std::optional<std::string> mText;
};
