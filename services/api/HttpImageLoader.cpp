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

// A transfer's place among its host's and among all hosts'. The transfer's
// handler holds it, then the body it received until that body is decoded or
// dropped; the place is freed when the last of them lets go.
class TransferSlot {
public:
    TransferSlot(std::weak_ptr<HttpImageLoader::Queue> queue, std::string host)
        : queue_(std::move(queue)), host_(std::move(host)) {}
    ~TransferSlot();
    TransferSlot(const TransferSlot&) = delete;
    TransferSlot& operator=(const TransferSlot&) = delete;

private:
    std::weak_ptr<HttpImageLoader::Queue> queue_;
    std::string host_;
};

class ImageLoad;

// A picture received and waiting for the decoder, with its transfer's place.
struct DownloadedBody {
    std::string bytes;
    std::shared_ptr<TransferSlot> slot;
    std::weak_ptr<ImageLoad> load;
};

// One load: waiting for a transfer slot, then transferring, then its body
// waiting to be decoded, then decoding. The load holds its waiting body, so a
// load cancelled or dropped (as an image view that goes away drops it) frees
// the body and its place at once, and the decoder passes it over.
class ImageLoad : public platform::RemoteImageLoader::Handle {
public:
    ImageLoad(std::string url, platform::RemoteImageLoader::Callback done)
        : url_(std::move(url)), done_(std::move(done)) {}
    ~ImageLoad() override { cancelTransfer(); }
    void cancel() override {
        cancelled_ = true;
        cancelTransfer();
        // A body waiting for the decoder goes now, undecoded, and its place with it.
        std::shared_ptr<DownloadedBody> body;
        {
            std::lock_guard lock(m_);
            body = std::move(body_);
        }
    }
    bool isCancelled() const { return cancelled_; }
    const std::string& url() const { return url_; }
    const platform::RemoteImageLoader::Callback& done() const { return done_; }
    void attach(std::shared_ptr<HttpOperation> operation) {
        std::lock_guard lock(m_);
        operation_ = std::move(operation);
    }
    // Keeps the received body until the decoder takes it; false (the body
    // not kept) once the load is cancelled.
    bool keep(std::shared_ptr<DownloadedBody> body) {
        std::lock_guard lock(m_);
        if (cancelled_) return false;
        body_ = std::move(body);
        return true;
    }
    // Hands `body` to the decoder: false when the load no longer wants it.
    bool take(const std::shared_ptr<DownloadedBody>& body) {
        std::lock_guard lock(m_);
        if (cancelled_ || body_ != body) return false;
        body_.reset();
        return true;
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
    std::shared_ptr<DownloadedBody> body_;
};

std::atomic<uint64_t> picturesDecodedSoFar = 0;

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
    ++picturesDecodedSoFar;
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

// Transfer places: a load starts while its host has one of its
// kTransfersPerHost places free and all hosts together one of their
// kTransfersInAll, else waits its turn (a load cancelled while waiting never
// starts). A place is held by the transfer's handler, then by the body it
// received until that body is decoded or dropped; so no more bodies than
// places wait for the decoder, however many pictures a list asks for and from
// however many hosts. When a place is freed the next waiting load starts on
// the main queue.
//
// Loads wait in their host's line. Hosts with loads waiting and a place of
// their own free take turns at the places of all, one start a turn, so one
// host with many pictures does not hold up the others.
struct HttpImageLoader::Queue : std::enable_shared_from_this<HttpImageLoader::Queue> {
    struct Host {
        int running = 0;
        std::deque<std::weak_ptr<ImageLoad>> waiting;
        size_t pruneAt = 64;
        bool inTurns = false;
    };

    std::mutex m;
    std::map<std::string, Host> hosts;
    int running = 0;               // places held, all hosts
    std::deque<std::string> turns;  // hosts with loads waiting and a place of their own free, in turn

    // Bodies waiting for the decoder, oldest first. A body dropped with its
    // load leaves an expired entry, passed over or cleared out.
    std::mutex decodeM;
    std::deque<std::weak_ptr<DownloadedBody>> toDecode;
    bool decoderQueued = false;

    void enqueue(const std::shared_ptr<ImageLoad>& load) {
        const std::string host = hostOf(load->url());
        {
            std::lock_guard lock(m);
            Host& h = hosts[host];
            // Behind others already waiting, even when a place has just come
            // free: they start first, in turn. That is its host's own loads,
            // and the hosts in `turns`, which wait for a place of all hosts'
            // (a place freed has queued their start on the main queue, which
            // has not run yet). A host waiting only for a place of its own
            // is not in `turns` and holds no other host up.
            if (h.running >= kTransfersPerHost || !h.waiting.empty() || !turns.empty() || running >= kTransfersInAll) {
                h.waiting.push_back(load);
                if (h.running < kTransfersPerHost && !h.inTurns) {
                    turns.push_back(host);
                    h.inTurns = true;
                }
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
            ++running;
        }
        start(load, host);
    }

    void finished(const std::string& host) {
        {
            std::lock_guard lock(m);
            --running;
            auto it = hosts.find(host);
            if (it != hosts.end()) {
                Host& h = it->second;
                --h.running;
                if (h.running == 0 && h.waiting.empty()) {
                    hosts.erase(it);
                } else if (!h.waiting.empty() && !h.inTurns) {
                    turns.push_back(host);
                    h.inTurns = true;
                }
            }
            // Nothing waits with a place of its own free: nothing to start, and
            // the main thread is not woken for it.
            if (turns.empty()) return;
        }
        // Whoever drops the place (the main queue, the decoder, or a
        // transport going away on its own thread), the next transfer starts
        // from the main queue.
        std::weak_ptr<Queue> weak = weak_from_this();
        platform::MainQueue::async([weak] {
            if (auto queue = weak.lock()) queue->startWaiting();
        });
    }

    void startWaiting() {
        for (;;) {
            std::shared_ptr<ImageLoad> next;
            std::string host;
            {
                std::lock_guard lock(m);
                while (!next && !turns.empty() && running < kTransfersInAll) {
                    host = std::move(turns.front());
                    turns.pop_front();
                    auto it = hosts.find(host);
                    if (it == hosts.end()) continue;
                    Host& h = it->second;
                    h.inTurns = false;
                    // A host back at its own limit takes its turn again when one of its places frees.
                    if (h.running >= kTransfersPerHost) continue;
                    while (!next && !h.waiting.empty()) {
                        next = h.waiting.front().lock();
                        h.waiting.pop_front();
                        if (next && next->isCancelled()) next.reset();
                    }
                    if (!next) {
                        if (h.running == 0) hosts.erase(it);
                        continue;
                    }
                    ++h.running;
                    ++running;
                    // Its next load waits for another turn, behind the other hosts'.
                    if (!h.waiting.empty() && h.running < kTransfersPerHost) {
                        turns.push_back(host);
                        h.inTurns = true;
                    }
                }
            }
            if (!next) return;
            start(next, host);
        }
    }

    void start(const std::shared_ptr<ImageLoad>& load, const std::string& host) {
        auto slot = std::make_shared<TransferSlot>(weak_from_this(), host);
        HttpRequest request;
        request.url = load->url();
        request.timeout = platform::Settings::httpTimeout();
        request.totalTimeout = platform::Settings::httpTotalTimeout();
        std::weak_ptr<ImageLoad> weak = load;
        auto operation = HttpTransport::shared()->start(
            std::move(request), [self = shared_from_this(), weak, slot = std::move(slot)](HttpResponse response) mutable {
                auto load = weak.lock();
                if (!load || load->isCancelled() || !load->done()) return;
                if (response.outcome != HttpResponse::Outcome::Received || response.status < 200 ||
                    response.status > 299) {
                    load->done()(nullptr, loadError(response));
                    return;
                }
                auto body = std::make_shared<DownloadedBody>(
                    DownloadedBody{std::move(response.body), std::move(slot), std::move(weak)});
                if (load->keep(body)) self->decodeLater(body);
            });
        load->attach(std::move(operation));
    }

    void decodeLater(const std::shared_ptr<DownloadedBody>& body) {
        {
            std::lock_guard lock(decodeM);
            // Each body alive holds a place: past twice that many entries, most are expired.
            if (toDecode.size() >= 2 * kTransfersInAll)
                std::erase_if(toDecode, [](const std::weak_ptr<DownloadedBody>& w) { return w.expired(); });
            toDecode.push_back(body);
            if (decoderQueued) return;
            decoderQueued = true;
        }
        queueDecoder();
    }

    void queueDecoder() {
        platform::BackgroundQueue::async([self = shared_from_this()] { self->decodeNext(); });
    }

    // On the background queue: decodes the oldest body still wanted, then
    // queues itself again behind whatever else waits there, so that other
    // work on the queue never waits behind more than one picture.
    void decodeNext() {
        for (;;) {
            std::shared_ptr<DownloadedBody> body;
            {
                std::lock_guard lock(decodeM);
                if (toDecode.empty()) {
                    decoderQueued = false;
                    return;
                }
                body = toDecode.front().lock();
                toDecode.pop_front();
            }
            auto load = body ? body->load.lock() : nullptr;
            if (!load || !load->take(body)) continue;
            decode(std::move(body), std::move(load));
            break;
        }
        {
            std::lock_guard lock(decodeM);
            if (toDecode.empty()) {
                decoderQueued = false;
                return;
            }
        }
        queueDecoder();
    }

    // Decodes a body its load has handed over and calls the load back unless
    // it was cancelled meanwhile. The body, and with it its place, goes first.
    static void decode(std::shared_ptr<DownloadedBody> body, std::shared_ptr<ImageLoad> load) {
        const auto asked = askedSize(load->url());
        const auto done = load->done();
        std::weak_ptr<ImageLoad> weak = load;
        load.reset();  // a handle dropped meanwhile is not held
        auto image = decodeDownloaded(body->bytes, asked);
        body.reset();
        load = weak.lock();
        if (!load || load->isCancelled()) return;
        std::optional<platform::Error> error;
        if (!image) error = platform::Error{"NSCocoaErrorDomain", 256, std::nullopt};
        done(image, error);
    }
};

TransferSlot::~TransferSlot() {
    if (auto queue = queue_.lock()) queue->finished(host_);
}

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

uint64_t HttpImageLoader::picturesDecoded() { return picturesDecodedSoFar; }

std::string HttpImageLoader::hostOf(const std::string& url) {
    size_t scheme = url.find("://");
    size_t from = scheme == std::string::npos ? 0 : scheme + 3;
    size_t end = url.find_first_of("/?#", from);
    std::string host = url.substr(0, end == std::string::npos ? url.size() : end);
    for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return host;
}
