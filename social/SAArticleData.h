#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Image.h"
#include "social/SAData.h"

// A web page with a preview image.
class SAArticleData : public SAData {
public:
    std::optional<std::string> mTitle;
    std::optional<std::string> mDescription;
    std::optional<std::string> mUrl;
    std::shared_ptr<platform::Image> mImage;
};
