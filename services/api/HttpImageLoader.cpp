#include "services/api/HttpImageLoader.h"

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Settings.h"
#include "services/api/HttpTransport.h"

namespace {

// Dropping the handle, as an image view that goes away does, cancels the load too.
class ImageLoad : public platform::RemoteImageLoader::Handle {
public:
    ~ImageLoad() override {
        if (operation_) operation_->cancel();
    }
    void cancel() override {
        cancelled_ = true;
        if (operation_) operation_->cancel();
    }
    bool isCancelled() const { return cancelled_; }
    void attach(std::shared_ptr<HttpOperation> operation) { operation_ = std::move(operation); }

private:
    std::atomic<bool> cancelled_ = false;
    std::shared_ptr<HttpOperation> operation_;
};

platform::Error loadError(const HttpResponse& response) {
    switch (response.outcome) {
        case HttpResponse::Outcome::TimedOut:
            return {"NSURLErrorDomain", -1001, std::string("请求超时")};
        case HttpResponse::Outcome::Received:
            return {"NSURLErrorDomain", response.status, std::nullopt};
        default:
            return {"NSURLErrorDomain", -1004, std::nullopt};
    }
}

// A picture from the network costs at most the decoded-pixel limit: a few
// hundred bytes can claim a size that takes seconds and hundreds of MB to
// decode. A larger JPEG comes scaled down, anything else too large not at all.
std::shared_ptr<platform::Image> decodeDownloaded(const std::string& body) {
    if (body.size() > platform::Settings::replySizeLimit()) return nullptr;
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    if (!platform::ImageCodec::decode(body, width, height, pixels, platform::Settings::imagePixelLimit()))
        return nullptr;
    return platform::Image::withPixels(width, height, std::move(pixels));
}

}  // namespace

std::shared_ptr<platform::RemoteImageLoader::Handle> HttpImageLoader::load(const std::string& url, Callback done) {
    auto handle = std::make_shared<ImageLoad>();
    HttpRequest request;
    request.url = url;
    request.timeout = platform::Settings::httpTimeout();
    request.totalTimeout = platform::Settings::httpTotalTimeout();
    std::weak_ptr<ImageLoad> weak = handle;
    auto operation = HttpTransport::shared()->start(std::move(request), [weak, done](HttpResponse response) {
        auto load = weak.lock();
        if (!load || load->isCancelled() || !done) return;
        if (response.outcome != HttpResponse::Outcome::Received || response.status < 200 || response.status > 299) {
            done(nullptr, loadError(response));
            return;
        }
        platform::BackgroundQueue::async([weak, done, body = std::move(response.body)] {
            auto image = decodeDownloaded(body);
            auto load = weak.lock();
            if (!load || load->isCancelled()) return;
            std::optional<platform::Error> error;
            if (!image) error = platform::Error{"NSCocoaErrorDomain", 256, std::nullopt};
            done(image, error);
        });
    });
    handle->attach(std::move(operation));
    return handle;
}
