#pragma once

#include <optional>
#include <string>

#include "social/QQData.h"

// A web page; the news page, music and video build on it.
class QQUrlData : public QQData {
public:
    std::optional<std::string> mTitle;
    std::optional<std::string> mDescription;
    std::optional<std::string> mUrl;
};
