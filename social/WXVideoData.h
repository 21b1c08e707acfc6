#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Image.h"
#include "social/WXData.h"

// A video: its address, its low-bandwidth address and a preview image.
class WXVideoData : public WXData {
public:
    std::optional<std::string> mUrl;
    std::optional<std::string> mLowBandUrl;
    std::shared_ptr<platform::Image> mImage;
};
