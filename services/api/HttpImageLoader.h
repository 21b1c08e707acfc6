#pragma once

#include <memory>
#include <string>

#include "platform/graphics/RemoteImageLoader.h"

// Loads image views' URLs through the shared HTTP transport: the transfer runs
// on the transport's worker and the image is decoded on the background queue,
// never on the main thread. A cancelled load ends its transfer and never calls back.
class HttpImageLoader : public platform::RemoteImageLoader {
public:
    std::shared_ptr<Handle> load(const std::string& url, Callback done) override;
};
