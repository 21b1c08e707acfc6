#pragma once

#include <memory>

#include "platform/graphics/Image.h"
#include "social/QQUrlData.h"

// A news page: the web page with its preview image.
class QQArticleData : public QQUrlData {
public:
    std::shared_ptr<platform::Image> mImage;
};
