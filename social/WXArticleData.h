#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Image.h"
#include "social/WXData.h"

// A web page: title, description, address and preview image.
class WXArticleData : public WXData {
public:
    std::optional<std::string> mTitle;
    std::optional<std::string> mDescription;
    std::optional<std::string> mUrl;
    std::shared_ptr<platform::Image> mImage;
};
