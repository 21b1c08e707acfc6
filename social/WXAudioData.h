#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Image.h"
#include "social/WXData.h"

// Music: its address, its low-bandwidth address and a preview image.
class WXAudioData : public WXData {
public:
    std::optional<std::string> mUrl;
    std::optional<std::string> mLowBandUrl;
    std::shared_ptr<platform::Image> mImage;
};
