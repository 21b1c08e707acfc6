#include "services/api/CurlTransport.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/core/MainQueue.h"
#include "platform/core/Settings.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// Easy handles kept for the next transfer: making one anew costs more than
// resetting a used one. Used only by whoever drives the multi handle.
class HandlePool {
public:
    ~HandlePool() {
        for (CURL* easy : idle_) curl_easy_cleanup(easy);
    }
    CURL* take() {
        if (idle_.empty()) return curl_easy_init();
        CURL* easy = idle_.back();
        idle_.pop_back();
        curl_easy_reset(easy);
        return easy;
    }
    void give(CURL* easy) {
        if (idle_.size() < kKept)
            idle_.push_back(easy);
        else
            curl_easy_cleanup(easy);
    }

private:
    static constexpr size_t kKept = 16;
    std::vector<CURL*> idle_;
};

struct Transfer {
    uint64_t id = 0;
    CURL* easy = nullptr;
    HandlePool* pool = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    // A reply longer than this is cut one byte past it and the transfer stopped;
    // the reader refuses a body over the limit, so memory stays bounded.
    size_t bodyLimit = 0;
    bool overLimit = false;
    HttpTransport::Handler handler;
    // The time-out counts from the last byte of answer, as the phone's HTTP
    // client does; the deadline bounds the whole transfer, so a reply that
    // drips a byte at a time still ends.
    std::chrono::duration<double> timeout{0};
    SteadyClock::time_point lastActivity = SteadyClock::now();
    std::optional<SteadyClock::time_point> deadline;

    bool idleTooLong(SteadyClock::time_point now) const { return timeout.count() > 0 && now - lastActivity >= timeout; }
    bool pastDeadline(SteadyClock::time_point now) const { return deadline && now >= *deadline; }
    // When the transfer must end if nothing else happens.
    std::optional<SteadyClock::time_point> endsAt() const {
        std::optional<SteadyClock::time_point> at = deadline;
        if (timeout.count() > 0) {
            auto idleEnd = lastActivity + std::chrono::duration_cast<SteadyClock::duration>(timeout);
            if (!at || idleEnd < *at) at = idleEnd;
        }
        return at;
    }

    ~Transfer() {
        if (easy && pool)
            pool->give(easy);
        else if (easy)
            curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

// Takes `lock`'s mutex, trying for a moment before it blocks: the threads here
// hold it only briefly, and blocking would cost a wake-up.
void lockSoon(std::unique_lock<std::mutex>& lock) {
    for (int i = 0; i < 200; ++i) {
        if (lock.try_lock()) return;
        std::this_thread::yield();
    }
    lock.lock();
}

// How long after a request goes out the worker watches for its reply, and the
// main queue for the result, before they sleep; and how long after a reply
// the worker watches for the next request. A local server answers well within
// it; a distant one costs this much watching.
constexpr double kQuickReply = 0.001;

struct Submission {
    uint64_t id;
    HttpRequest request;
    HttpTransport::Handler handler;
};

size_t appendBody(char* data, size_t size, size_t count, void* userdata) {
    auto* transfer = static_cast<Transfer*>(userdata);
    transfer->lastActivity = SteadyClock::now();
    size_t bytes = size * count;
    if (transfer->body.size() + bytes > transfer->bodyLimit) {
        transfer->body.append(data, std::min(bytes, transfer->bodyLimit + 1 - transfer->body.size()));
        transfer->overLimit = true;
        return 0;  // stops the transfer
    }
    transfer->body.append(data, bytes);
    return bytes;
}

size_t noteHeader(char*, size_t size, size_t count, void* userdata) {
    static_cast<Transfer*>(userdata)->lastActivity = SteadyClock::now();
    return size * count;
}

// "Name: value"; curl drops a header written with an empty value unless it is
// written "Name;". Line breaks would end the header early, so they never pass.
std::string headerLine(const std::string& name, const std::string& value) {
    std::string line = name + (value.empty() ? ";" : ": " + value);
    std::erase_if(line, [](char c) { return c == '\r' || c == '\n'; });
    return line;
}

void deliverCurlResponse(HttpTransport::Handler handler, HttpResponse response) {
    if (!handler) return;
    platform::MainQueue::async(
        [handler = std::move(handler), response = std::move(response)]() mutable { handler(std::move(response)); });
}

}  // namespace

// Who may touch the multi handle, the handle pool and `active`: the worker,
// except while it is idle. Idle, it waits on `wake` with no transfer under way
// and keeps off them, and a caller holding `m` drives the handle itself: a
// request then goes out at once from the thread that starts it, and the worker
// wakes in the meantime to wait for the reply. While the worker is busy,
// submissions and cancels are queued for it, `poked` is raised and it is woken
// through the multi handle.
//
// Waking a sleeping thread costs more than a local reply takes, so for a
// moment after a transfer begins the worker watches for its reply, and for a
// moment after one ends it watches for the next submission, before it sleeps.
struct CurlTransport::Worker {
    std::mutex m;
    std::condition_variable wake;
    bool idle = false;
    std::deque<Submission> submitted;
    std::vector<uint64_t> cancelled;
    bool stopping = false;
    // Raised under `m` whenever something is queued for the worker (a
    // submission, a cancel, a release, the stop), lowered by the worker as it
    // takes them: its watches look at this instead of taking the lock. The
    // multi handle's wake-up is needed only while the worker is (or is about
    // to be) blocked in it: `inPoll` tells.
    std::atomic<bool> poked{false};
    std::atomic<bool> inPoll{false};
    uint64_t nextId = 1;
    // Asks for the kept connections to be closed; `released` counts the asks met.
    uint64_t releaseAsked = 0;
    uint64_t released = 0;
    std::condition_variable releasedChanged;
    CURLM* multi = nullptr;  // replaced only under `m`, by the worker
    std::thread thread;
    HandlePool pool;
    std::map<uint64_t, std::unique_ptr<Transfer>> active;
    SteadyClock::time_point watchUntil{};  // kept as `active` is

    Worker() {
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        multi = curl_multi_init();
        thread = std::thread([this] { run(); });
    }

    ~Worker() {
        {
            std::lock_guard lock(m);
            stopping = true;
            poke();
        }
        wake.notify_all();
        thread.join();
        for (auto& [id, transfer] : active) curl_multi_remove_handle(multi, transfer->easy);
        active.clear();
        curl_multi_cleanup(multi);
    }

    uint64_t submit(HttpRequest request, Handler handler) {
        platform::MainQueue::expectWorkWithin(kQuickReply);
        std::unique_lock lock(m, std::defer_lock);
        lockSoon(lock);
        const uint64_t id = nextId++;
        if (idle && !stopping) {
            begin({id, std::move(request), std::move(handler)});
            drive();
            lock.unlock();
            wake.notify_one();
        } else {
            submitted.push_back({id, std::move(request), std::move(handler)});
            poke();
        }
        return id;
    }

    void cancel(uint64_t id) {
        std::lock_guard lock(m);
        if (idle) {
            stop(id);
        } else {
            cancelled.push_back(id);
            poke();
        }
    }

    // Under `m`. Either this sees `inPoll` and wakes the handle, or the
    // worker sees `poked` before it blocks (both sequentially consistent).
    void poke() {
        poked.store(true);
        if (inPoll.load()) curl_multi_wakeup(multi);
    }

    // The worker's one blocking wait in the multi handle.
    void pollBlocking() {
        inPoll.store(true);
        if (!poked.load()) curl_multi_poll(multi, nullptr, 0, pollMilliseconds(), nullptr);
        inPoll.store(false);
    }

    // Moves every transfer on as far as it can go now and ends those done.
    void drive() {
        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued))
            if (msg->msg == CURLMSG_DONE) finish(msg->easy_handle, msg->data.result);
    }

    void begin(Submission submission) {
        watchFor(kQuickReply);
        auto transfer = std::make_unique<Transfer>();
        transfer->id = submission.id;
        transfer->handler = std::move(submission.handler);
        transfer->bodyLimit = platform::Settings::replySizeLimit();
        CURL* easy = pool.take();
        transfer->easy = easy;
        transfer->pool = &pool;
        const HttpRequest& request = submission.request;
        for (const auto& [name, value] : request.headers)
            transfer->headers = curl_slist_append(transfer->headers, headerLine(name, value).c_str());
        curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        if (request.method == "GET")
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        else
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
        transfer->timeout = std::chrono::duration<double>(request.timeout);
        if (request.totalTimeout > 0)
            transfer->deadline = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                                          std::chrono::duration<double>(request.totalTimeout));
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, noteHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
        if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
            deliverCurlResponse(std::move(transfer->handler), HttpResponse{});
            return;
        }
        active[transfer->id] = std::move(transfer);
    }

    void stop(uint64_t id) {
        auto it = active.find(id);
        if (it == active.end()) return;  // finished already: its result stands
        curl_multi_remove_handle(multi, it->second->easy);
        HttpResponse response;
        response.outcome = HttpResponse::Outcome::Cancelled;
        deliverCurlResponse(std::move(it->second->handler), std::move(response));
        active.erase(it);
    }

    void finish(CURL* easy, CURLcode code) {
        watchFor(kQuickReply);
        Transfer* transfer = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &transfer);
        if (!transfer) return;
        HttpResponse response;
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        bool complete = code == CURLE_OK || (code == CURLE_WRITE_ERROR && transfer->overLimit);
        if (complete && status > 0) {
            response.outcome = HttpResponse::Outcome::Received;
            response.status = status;
            response.body = std::move(transfer->body);
        } else if (code == CURLE_OPERATION_TIMEDOUT) {
            response.outcome = HttpResponse::Outcome::TimedOut;
        }
        curl_multi_remove_handle(multi, easy);
        deliverCurlResponse(std::move(transfer->handler), std::move(response));
        active.erase(transfer->id);
    }

    // Ends every transfer that has waited its whole time-out for a byte, or
    // that has run past its deadline.
    void expireIdle() {
        auto now = SteadyClock::now();
        for (auto it = active.begin(); it != active.end();) {
            Transfer& transfer = *it->second;
            if (!transfer.idleTooLong(now) && !transfer.pastDeadline(now)) {
                ++it;
                continue;
            }
            curl_multi_remove_handle(multi, transfer.easy);
            HttpResponse response;
            response.outcome = HttpResponse::Outcome::TimedOut;
            deliverCurlResponse(std::move(transfer.handler), std::move(response));
            it = active.erase(it);
        }
    }

    // How long the worker may wait for activity: up to the nearest time-out or deadline.
    int pollMilliseconds() const {
        using std::chrono::duration;
        double wait = 1000;
        auto now = SteadyClock::now();
        for (const auto& [id, transfer] : active) {
            auto endsAt = transfer->endsAt();
            if (!endsAt) continue;
            wait = std::min(wait, duration<double, std::milli>(*endsAt - now).count());
        }
        return std::max(1, static_cast<int>(std::ceil(wait)));
    }

    // Blocks until the kept connections are closed, or, while transfers are
    // under way, until the worker has seen the ask (it then closes them once
    // the last transfer has ended).
    void releaseConnections() {
        std::unique_lock lock(m);
        const uint64_t ask = ++releaseAsked;
        poke();
        wake.notify_one();
        releasedChanged.wait_for(lock, std::chrono::seconds(2), [&] { return released >= ask || stopping; });
    }

    // Closing the multi handle is what closes its cached connections; nothing
    // else in libcurl lets them go at once.
    // Called under `m`, with no transfer attached to the handle.
    void closeKeptConnections() {
        CURLM* fresh = curl_multi_init();
        if (!fresh) return;
        curl_multi_cleanup(multi);
        multi = fresh;
    }

    void watchFor(double seconds) {
        watchUntil = std::max(watchUntil, SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                                                   std::chrono::duration<double>(seconds)));
    }
    bool watching() const { return SteadyClock::now() < watchUntil; }

    // Looks for a reply to a transfer under way instead of sleeping, yielding
    // the processor between looks, while the watch lasts. True when there is
    // something to do at once: a reply, or something queued.
    bool watchForReplies() {
        while (watching()) {
            int ready = 0;
            curl_multi_poll(multi, nullptr, 0, 0, &ready);
            if (ready > 0 || poked.load(std::memory_order_acquire)) return true;
            std::this_thread::yield();
        }
        return false;
    }

    // With nothing under way: looks for something queued instead of going
    // idle while the watch lasts. True when something came.
    bool watchForSubmissions() {
        while (watching()) {
            if (poked.load(std::memory_order_acquire)) return true;
            std::this_thread::yield();
        }
        return false;
    }

    bool hasWork() const {
        return stopping || !submitted.empty() || !cancelled.empty() || released < releaseAsked || !active.empty();
    }

    void run() {
        bool releasePending = false;
        std::unique_lock lock(m);
        for (;;) {
            if (stopping) return;
            // Everything queued so far is looked at in this round.
            poked.store(false, std::memory_order_relaxed);
            if (released < releaseAsked) releasePending = true;
            if (releasePending && active.empty() && submitted.empty()) {
                closeKeptConnections();
                releasePending = false;
            }
            if (released < releaseAsked) {
                released = releaseAsked;
                releasedChanged.notify_all();
            }
            if (!hasWork()) {
                lock.unlock();
                const bool came = watchForSubmissions();
                lockSoon(lock);
                if (!came && !hasWork()) {
                    idle = true;
                    wake.wait(lock, [this] { return hasWork(); });
                    idle = false;
                }
                continue;
            }
            std::deque<Submission> toStart;
            std::vector<uint64_t> toCancel;
            toStart.swap(submitted);
            toCancel.swap(cancelled);
            lock.unlock();
            for (auto& submission : toStart) begin(std::move(submission));
            for (uint64_t id : toCancel) stop(id);
            drive();
            expireIdle();
            // With nothing under way the worker goes idle at the top instead.
            if (!active.empty() && !watchForReplies()) pollBlocking();
            lockSoon(lock);
        }
    }
};

namespace {

class CurlOperation : public HttpOperation {
public:
    CurlOperation(std::weak_ptr<CurlTransport::Worker> worker, uint64_t id) : worker_(std::move(worker)), id_(id) {}
    void cancel() override {
        if (auto worker = worker_.lock()) worker->cancel(id_);
    }

private:
    std::weak_ptr<CurlTransport::Worker> worker_;
    uint64_t id_;
};

}  // namespace

CurlTransport::CurlTransport() : worker_(std::make_shared<Worker>()) {}

CurlTransport::~CurlTransport() = default;

void CurlTransport::releaseConnections() { worker_->releaseConnections(); }

std::shared_ptr<HttpOperation> CurlTransport::start(HttpRequest request, Handler handler) {
    uint64_t id = worker_->submit(std::move(request), std::move(handler));
    return std::make_shared<CurlOperation>(worker_, id);
}
