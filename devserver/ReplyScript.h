#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace devserver {

// One reply that a test (or the control endpoint) puts ahead of a path's normal
// handling. The request is answered with exactly this, unchecked.
struct ScriptedReply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json; charset=utf-8";
    double delay = 0;                  // real seconds before answering
    bool held = false;                 // waits until released
    bool dropConnection = false;       // status line and headers, then the connection closes
    std::optional<size_t> closeAfter;  // body bytes sent before the connection closes

    static ScriptedReply with(int status, std::string body) {
        ScriptedReply reply;
        reply.status = status;
        reply.body = std::move(body);
        return reply;
    }
};

// The next replies per path, served in order, thread-safe. Held replies wait
// until a release for their path (or the server stopping).
class ReplyScript {
public:
    void push(const std::string& path, ScriptedReply reply);
    std::optional<ScriptedReply> take(const std::string& path);
    // Blocks a server thread as `reply` asks (delay, hold); false when the server
    // is stopping and the request should be dropped.
    bool wait(const std::string& path, const ScriptedReply& reply);
    // Lets every reply held on `path` (or on any path) go.
    void release(const std::string& path);
    void releaseAll();
    // Lets the longest held reply on `path` go; false when none is held there.
    bool releaseOne(const std::string& path);
    size_t heldCount(const std::string& path) const;
    size_t pendingCount(const std::string& path) const;
    // Drops what is queued and lets everything held go.
    void clear();
    void shutdown();

private:
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::map<std::string, std::deque<ScriptedReply>> queued_;
    std::map<std::string, size_t> held_;
    // The held replies per path, longest held first, and those let go one by one.
    std::map<std::string, std::deque<uint64_t>> holding_;
    std::set<uint64_t> releasedOne_;
    uint64_t nextHold_ = 0;
    std::map<std::string, uint64_t> releases_;  // release generation per path
    uint64_t releaseAllGeneration_ = 0;
    bool stopping_ = false;
};

}  // namespace devserver
