/*
 * A Weibo share that carries one picture.
 */
#pragma once

#include <memory>

#include "platform/graphics/Image.h"
#include "social/SAData.h"

// A picture.
class SAPictureData : public SAData {
public:
    std::shared_ptr<platform::Image> mImage;
};
