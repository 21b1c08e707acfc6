#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Image.h"
#include "social/SAUrlData.h"

// Music: its address and a preview image, with the page's title and description.
class SAAudioData : public SAUrlData {
public:
    std::optional<std::string> mAudioUrl;
    std::shared_ptr<platform::Image> mImage;
};
