#pragma once

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace devserver {

// The HTTP server under the local API server. It serves each connection itself
// so that stopping does not wait out idle keep-alive connections: every wait
// for a client's next bytes also watches a stop signal, and stop() ends them
// all at once. A request already being answered still gets its reply written.
class LoopbackServer : public httplib::Server {
public:
    LoopbackServer();
    ~LoopbackServer() override;

    // Call after binding: clears an earlier stop and makes the listening
    // socket's queue of pending connections `backlog` long.
    void readyToServe(int backlog);
    // Ends every connection's wait for more input, then stops listening.
    void stopNow();

private:
    bool process_and_close_socket(socket_t sock) override;

    int stopSignal_ = -1;  // an eventfd: readable once stopping
    std::atomic<bool> stopping_{false};
};

// The server's connection threads, started as connections need them (up to
// `maxThreads`) rather than all at start: a short run starts few.
class OnDemandThreadPool : public httplib::TaskQueue {
public:
    explicit OnDemandThreadPool(size_t maxThreads) : maxThreads_(maxThreads) {}
    ~OnDemandThreadPool() override { shutdown(); }

    void enqueue(std::function<void()> fn) override;
    // Runs what is queued, then joins every thread.
    void shutdown() override;

private:
    void work();

    const size_t maxThreads_;
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    size_t idle_ = 0;
    bool stopping_ = false;
};

}  // namespace devserver
