#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/RemoteImageLoader.h"

// Loads image views' URLs through the shared HTTP transport: the transfer runs
// on the transport's worker and the image is decoded on the background queue,
// never on the main thread. A cancelled load ends its transfer and never calls back.
//
// A screen may ask for many pictures at once; transfers to one host run at
// most kTransfersPerHost at a time, as browsers do, and kTransfersInAll to all
// hosts together; the rest wait their turn (a load cancelled while waiting
// never starts). A transfer's place is held until the picture it received is
// decoded, so received pictures waiting for the decoder are never more than
// kTransfersInAll; one whose load is cancelled before its decode is dropped at
// once, undecoded. Pictures are decoded one at a time, each behind whatever
// else the background queue was given meanwhile. A picture is decoded no
// larger than the size its URL asks for ("...@<h>h_<w>w..."), so a server that
// answers with a larger one costs no more memory.
class HttpImageLoader : public platform::RemoteImageLoader {
public:
    static constexpr int kTransfersPerHost = 6;
    static constexpr int kTransfersInAll = 16;

    HttpImageLoader();
    ~HttpImageLoader() override;

    std::shared_ptr<Handle> load(const std::string& url, Callback done) override;

    // The pixel size a URL asks for with its "@<h>h_<w>w" suffix, as (width, height).
    struct PixelSize {
        int width;
        int height;
        bool operator==(const PixelSize&) const = default;
    };
    static std::optional<PixelSize> askedSize(const std::string& url);
    // The host a URL's transfer goes to: its scheme and authority, in lower case.
    static std::string hostOf(const std::string& url);
    // The pictures this process has decoded from replies so far.
    static uint64_t picturesDecoded();

    struct Queue;

private:
    std::shared_ptr<Queue> queue_;
};
