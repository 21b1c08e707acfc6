#pragma once

#include <optional>
#include <string>

#include "social/QQUrlData.h"

// Music: the web page, the playable address and the preview image's address.
class QQAudioData : public QQUrlData {
public:
    std::optional<std::string> mAudioUrl;
    std::optional<std::string> mImageUrl;
};
