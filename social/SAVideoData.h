#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Image.h"
#include "social/SAUrlData.h"

// A video: its address and a preview image, with the page's title and description.
class SAVideoData : public SAUrlData {
public:
    std::optional<std::string> mVideoUrl;
    std::shared_ptr<platform::Image> mImage;
};
