/*
 * Holds a process-wide set of secrets and an optional sink under one mutex. write() and redact()
 * replace every occurrence of each secret of four or more characters with "<redacted>", longest
 * secret first. write() then hands the result to the sink, or to stderr when none is set.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <mutex>
#include <set>

namespace platform {

namespace {
// Orders longer text first; equal lengths fall back to text order, so two different secrets of one
// length both stay in the set.
struct LongestFirst {
    bool operator()(const std::string& a, const std::string& b) const {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    }
};

struct LogState {
    std::mutex m;
    // Longest first, so that a secret that begins another never leaves the other's tail behind.
    std::set<std::string, LongestFirst> secrets;
    std::function<void(const std::string&)> sink;
};
LogState& logState() {
    static LogState s;
    return s;
}

std::string redactLocked(const LogState& s, std::string_view text) {
    std::string out(text);
    for (const auto& secret : s.secrets) {
        if (secret.size() < 4) continue;  // too short to find without hiding ordinary text
        // The next search starts 10 characters on, just past the inserted "<redacted>", so the
        // marker itself is never searched.
        for (size_t pos = out.find(secret); pos != std::string::npos; pos = out.find(secret, pos + 10))
            out.replace(pos, secret.size(), "<redacted>");
    }
    return out;
}
}  // namespace

void Log::write(std::string_view line) {
    auto& s = logState();
    std::lock_guard lock(s.m);
    std::string clean = redactLocked(s, line);
    if (s.sink) s.sink(clean);
    else std::fprintf(stderr, "%s\n", clean.c_str());
}

void Log::addSecret(std::string secret) {
    if (secret.empty()) return;
    auto& s = logState();
    std::lock_guard lock(s.m);
    s.secrets.insert(std::move(secret));
}

std::string Log::redact(std::string_view text) {
    auto& s = logState();
    std::lock_guard lock(s.m);
    return redactLocked(s, text);
}

void Log::setSink(std::function<void(const std::string&)> sink) {
    auto& s = logState();
    std::lock_guard lock(s.m);
    s.sink = std::move(sink);
}

}  // namespace platform
