#pragma once

#include <optional>
#include <string>

#include "social/QQUrlData.h"

// A video: the web page, the playable address and the preview image's address.
class QQVideoData : public QQUrlData {
public:
    std::optional<std::string> mVideoUrl;
    std::optional<std::string> mImageUrl;
};
