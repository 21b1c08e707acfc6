/*
 * Keeps a queue of scripted replies per path under one mutex, with one condition variable that
 * wakes every blocked server thread. A handler calls take() and then wait(). Delays end only by
 * timing out or by shutdown. Holds end through per-path and global generation counters, or through
 * a per-hold id marked by releaseOne(). Each waiter compares those against the snapshots it took
 * when it began holding. Once shutdown is set, every wait() returns false.
 */
#include "devserver/ReplyScript.h"

#include <algorithm>
#include <chrono>

namespace devserver {

namespace {

// A delay past this is as good as forever; capping it keeps the deadline arithmetic in range.
constexpr double kLongestDelay = 24 * 3600;

}  // namespace

void ReplyScript::push(const std::string& path, ScriptedReply reply) {
    std::lock_guard lock(m_);
    queued_[path].push_back(std::move(reply));
}

std::optional<ScriptedReply> ReplyScript::take(const std::string& path) {
    std::lock_guard lock(m_);
    auto it = queued_.find(path);
    if (it == queued_.end() || it->second.empty()) return std::nullopt;
    ScriptedReply reply = std::move(it->second.front());
    it->second.pop_front();
    return reply;
}

bool ReplyScript::wait(const std::string& path, const ScriptedReply& reply) {
    std::unique_lock lock(m_);
    // The delay's predicate watches only stopping_, so no release of any kind shortens it.
    if (reply.delay > 0) {
        double delay = std::min(reply.delay, kLongestDelay);
        auto until = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                            std::chrono::duration<double>(delay));
        cv_.wait_until(lock, until, [this] { return stopping_; });
    }
    if (reply.held && !stopping_) {
        // These are snapshots taken at hold time. A later release(), releaseAll() or clear() bumps
        // a counter and frees this waiter, while holds that begin after the bump take the new
        // value and stay held.
        uint64_t generation = releases_[path];
        uint64_t allGeneration = releaseAllGeneration_;
        // Each hold gets a unique id, queued oldest first for releaseOne().
        uint64_t hold = nextHold_++;
        holding_[path].push_back(hold);
        ++held_[path];
        // releases_[path] may insert a zero entry; that compares equal to the snapshot, so nothing
        // is released by accident.
        cv_.wait(lock, [&] {
            return stopping_ || releases_[path] != generation || releaseAllGeneration_ != allGeneration ||
                   releasedOne_.count(hold) != 0;
        });
        // This is undone however the wait ended, so heldCount() and releaseOne() see only live
        // holds.
        --held_[path];
        releasedOne_.erase(hold);
        std::erase(holding_[path], hold);
    }
    return !stopping_;
}

void ReplyScript::release(const std::string& path) {
    {
        std::lock_guard lock(m_);
        ++releases_[path];
    }
    cv_.notify_all();
}

bool ReplyScript::releaseOne(const std::string& path) {
    {
        std::lock_guard lock(m_);
        auto it = holding_.find(path);
        if (it == holding_.end() || it->second.empty()) return false;
        // Taking the id off the queue at once means a second call picks the next hold even before
        // the first waiter wakes.
        releasedOne_.insert(it->second.front());
        it->second.pop_front();
    }
    cv_.notify_all();
    return true;
}

void ReplyScript::releaseAll() {
    {
        std::lock_guard lock(m_);
        ++releaseAllGeneration_;
    }
    cv_.notify_all();
}

size_t ReplyScript::heldCount(const std::string& path) const {
    std::lock_guard lock(m_);
    auto it = held_.find(path);
    return it == held_.end() ? 0 : it->second;
}

size_t ReplyScript::pendingCount(const std::string& path) const {
    std::lock_guard lock(m_);
    auto it = queued_.find(path);
    return it == queued_.end() ? 0 : it->second.size();
}

void ReplyScript::clear() {
    {
        std::lock_guard lock(m_);
        queued_.clear();
        // Clearing also lets every current hold go, on every path.
        ++releaseAllGeneration_;
    }
    cv_.notify_all();
}

void ReplyScript::shutdown() {
    {
        std::lock_guard lock(m_);
        // This flag is sticky: current and later wait() calls return false without waiting out
        // their delay or hold.
        stopping_ = true;
    }
    cv_.notify_all();
}

}  // namespace devserver
