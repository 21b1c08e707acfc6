/*
 * Keeps the process-wide transport: an installed one takes precedence, and otherwise a libcurl
 * fallback is made on first use and then reused. One mutex guards both pointers.
 */
#include "services/api/HttpTransport.h"

#include <mutex>

#include "services/api/CurlTransport.h"

namespace {

struct SharedTransport {
    std::mutex m;
    std::shared_ptr<HttpTransport> installed;
    std::shared_ptr<HttpTransport> fallback;
};

// Kept for the whole process: its worker may still post while statics are torn down.
SharedTransport& state() {
    static auto* s = new SharedTransport;
    return *s;
}

}  // namespace

std::shared_ptr<HttpTransport> HttpTransport::shared() {
    auto& s = state();
    std::lock_guard lock(s.m);
    if (s.installed) return s.installed;
    // The fallback survives an install, so setShared(nullptr) returns to this same object.
    if (!s.fallback) s.fallback = std::make_shared<CurlTransport>();
    return s.fallback;
}

void HttpTransport::setShared(std::shared_ptr<HttpTransport> transport) {
    auto& s = state();
    std::lock_guard lock(s.m);
    s.installed = std::move(transport);
}

void HttpTransport::releaseSharedConnections() {
    // Copies are taken under the lock and released outside it, so the mutex is not held while
    // transports drop connections.
    std::shared_ptr<HttpTransport> installed, fallback;
    {
        auto& s = state();
        std::lock_guard lock(s.m);
        installed = s.installed;
        fallback = s.fallback;
    }
    if (installed) installed->releaseConnections();
    // Skipped when the fallback itself was installed, so it is not released twice.
    if (fallback && fallback != installed) fallback->releaseConnections();
}
