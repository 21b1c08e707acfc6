#include "services/api/HttpImageLoader.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <vector>

#include "platform/core/MainQueue.h"
#include "platform/core/Settings.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCodec.h"
#include "services/api/HttpTransport.h"

namespace {

// One load: waiting for a transfer slot, then transferring, then decoding.
// Dropping the handle, as an image view that goes away does, cancels it too.
class ImageLoad : public platform::RemoteImageLoader::Handle {
public:
    ImageLoad(std::string url, platform::RemoteImageLoader::Callback done)
        : url_(std::move(url)), done_(std::move(done)) {}
    ~ImageLoad() override { cancelTransfer(); }
    void cancel() override {
        cancelled_ = true;
        cancelTransfer();
    }
    bool isCancelled() const { return cancelled_; }
    const std::string& url() const { return url_; }
    const platform::RemoteImageLoader::Callback& done() const { return done_; }
    void attach(std::shared_ptr<HttpOperation> operation) {
        std::lock_guard lock(m_);
        operation_ = std::move(operation);
    }

private:
    void cancelTransfer() {
        std::shared_ptr<HttpOperation> operation;
        {
            std::lock_guard lock(m_);
            operation = std::move(operation_);
        }
        if (operation) operation->cancel();
    }

    const std::string url_;
    const platform::RemoteImageLoader::Callback done_;
    std::atomic<bool> cancelled_ = false;
    std::mutex m_;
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
// decode. A larger JPEG comes scaled down, anything else too large not at all;
// and nothing is kept larger than the size the URL asked for.
std::shared_ptr<platform::Image> decodeDownloaded(const std::string& body,
                                                  std::optional<HttpImageLoader::PixelSize> asked) {
    if (body.size() > platform::Settings::replySizeLimit()) return nullptr;
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    int maxWidth = asked ? asked->width : std::numeric_limits<int>::max();
    int maxHeight = asked ? asked->height : std::numeric_limits<int>::max();
    if (!platform::ImageCodec::decode(body, width, height, pixels, platform::Settings::imagePixelLimit(), maxWidth,
                                      maxHeight))
        return nullptr;
    return platform::Image::withPixels(width, height, std::move(pixels));
}

// Digits of a size side: at most five (the largest screen is 2208 pixels high).
std::optional<int> sideAt(const std::string& text, size_t& at) {
    size_t from = at;
    while (at < text.size() && at - from < 6 && text[at] >= '0' && text[at] <= '9') ++at;
    if (at == from || at - from > 5) return std::nullopt;
    int value = std::stoi(text.substr(from, at - from));
    if (value < 1) return std::nullopt;
    return value;
}

}  // namespace

// Transfer slots per host: a load starts while its host has a free slot, else
// waits its turn. A slot is held by the transfer's handler and freed when the
// handler is done with, whether it ran or the transport dropped it; the next
// waiting load then starts on the main queue.
struct HttpImageLoader::Queue : std::enable_shared_from_this<HttpImageLoader::Queue> {
    struct Host {
        int running = 0;
        std::deque<std::weak_ptr<ImageLoad>> waiting;
        size_t pruneAt = 64;
    };

    // Frees its host's slot when the handler holding it goes.
    class Slot {
    public:
        Slot(std::weak_ptr<Queue> queue, std::string host) : queue_(std::move(queue)), host_(std::move(host)) {}
        ~Slot() {
            if (auto queue = queue_.lock()) queue->finished(host_);
        }
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

    private:
        std::weak_ptr<Queue> queue_;
        std::string host_;
    };

    std::mutex m;
    std::map<std::string, Host> hosts;

    void enqueue(const std::shared_ptr<ImageLoad>& load) {
        const std::string host = hostOf(load->url());
        {
            std::lock_guard lock(m);
            Host& h = hosts[host];
            // Behind others already waiting, even when a place has just come
            // free: the start of the next in turn is on its way.
            if (h.running >= kTransfersPerHost || !h.waiting.empty()) {
                h.waiting.push_back(load);
                // Loads dropped while waiting leave their places; clear them out now and then.
                if (h.waiting.size() >= h.pruneAt) {
                    std::erase_if(h.waiting, [](const std::weak_ptr<ImageLoad>& w) {
                        auto l = w.lock();
                        return !l || l->isCancelled();
                    });
                    h.pruneAt = std::max<size_t>(64, h.waiting.size() * 2);
                }
                return;
            }
            ++h.running;
        }
        start(load, host);
    }

    void finished(const std::string& host) {
        {
            std::lock_guard lock(m);
            auto it = hosts.find(host);
            if (it == hosts.end()) return;
            --it->second.running;
        }
        // Whoever drops the handler (the main queue, or a transport going
        // away on its own thread), the next transfer starts from the main queue.
        std::weak_ptr<Queue> weak = weak_from_this();
        platform::MainQueue::async([weak, host] {
            if (auto queue = weak.lock()) queue->startWaiting(host);
        });
    }

    void startWaiting(const std::string& host) {
        for (;;) {
            std::shared_ptr<ImageLoad> next;
            {
                std::lock_guard lock(m);
                auto it = hosts.find(host);
                if (it == hosts.end()) return;
                Host& h = it->second;
                while (!next && !h.waiting.empty() && h.running < kTransfersPerHost) {
                    next = h.waiting.front().lock();
                    h.waiting.pop_front();
                    if (next && next->isCancelled()) next.reset();
                }
                if (!next) {
                    if (h.running == 0 && h.waiting.empty()) hosts.erase(it);
                    return;
                }
                ++h.running;
            }
            start(next, host);
        }
    }

    void start(const std::shared_ptr<ImageLoad>& load, const std::string& host) {
        auto slot = std::make_shared<Slot>(weak_from_this(), host);
        HttpRequest request;
        request.url = load->url();
        request.timeout = platform::Settings::httpTimeout();
        request.totalTimeout = platform::Settings::httpTotalTimeout();
        std::weak_ptr<ImageLoad> weak = load;
        auto asked = askedSize(load->url());
        auto operation = HttpTransport::shared()->start(std::move(request), [weak, slot, asked](HttpResponse response) {
            auto load = weak.lock();
            if (!load || load->isCancelled() || !load->done()) return;
            auto done = load->done();
            if (response.outcome != HttpResponse::Outcome::Received || response.status < 200 ||
                response.status > 299) {
                done(nullptr, loadError(response));
                return;
            }
            platform::BackgroundQueue::async([weak, done, asked, body = std::move(response.body)] {
                auto image = decodeDownloaded(body, asked);
                auto load = weak.lock();
                if (!load || load->isCancelled()) return;
                std::optional<platform::Error> error;
                if (!image) error = platform::Error{"NSCocoaErrorDomain", 256, std::nullopt};
                done(image, error);
            });
        });
        load->attach(std::move(operation));
    }
};

HttpImageLoader::HttpImageLoader() : queue_(std::make_shared<Queue>()) {}

HttpImageLoader::~HttpImageLoader() = default;

std::shared_ptr<platform::RemoteImageLoader::Handle> HttpImageLoader::load(const std::string& url, Callback done) {
    auto handle = std::make_shared<ImageLoad>(url, std::move(done));
    queue_->enqueue(handle);
    return handle;
}

std::optional<HttpImageLoader::PixelSize> HttpImageLoader::askedSize(const std::string& url) {
    size_t at = url.rfind('@');
    if (at == std::string::npos) return std::nullopt;
    ++at;
    auto height = sideAt(url, at);
    if (!height || url.compare(at, 2, "h_") != 0) return std::nullopt;
    at += 2;
    auto width = sideAt(url, at);
    if (!width || at >= url.size() || url[at] != 'w') return std::nullopt;
    ++at;
    if (at < url.size() && url[at] != '_' && url[at] != '?' && url[at] != '#') return std::nullopt;
    return PixelSize{*width, *height};
}

std::string HttpImageLoader::hostOf(const std::string& url) {
    size_t scheme = url.find("://");
    size_t from = scheme == std::string::npos ? 0 : scheme + 3;
    size_t end = url.find_first_of("/?#", from);
    std::string host = url.substr(0, end == std::string::npos ? url.size() : end);
    for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return host;
}
