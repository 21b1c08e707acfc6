/*
 * A QQ share that carries one picture.
 */
#pragma once

#include <memory>

#include "platform/graphics/Image.h"
#include "social/QQData.h"

// A picture.
class QQPictureData : public QQData {
public:
    std::shared_ptr<platform::Image> mImage;
};
