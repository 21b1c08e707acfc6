#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Image.h"
#include "social/WXData.h"

// A picture and its web address.
class WXPictureData : public WXData {
public:
    std::shared_ptr<platform::Image> mImage;
    std::optional<std::string> mUrl;
};
