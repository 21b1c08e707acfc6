/*
 * Implements the demo server's helpers: the whole-second clock, parameter lookup, JSON reply
 * building, and two route tables. API routes match the path exactly. Raw routes match by the
 * longest path prefix.
 */
#include "devserver/ApiRouter.h"

#include <chrono>
#include <cmath>

namespace devserver {

int64_t ServerState::now() const {
    // An injected clock lets tests fix the time; otherwise the system time in seconds, fractions
    // included.
    double t =
        clock ? clock() : std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    // Floor rather than truncation, so -1.5 becomes -2, not -1.
    return static_cast<int64_t>(std::floor(t));
}

std::optional<std::string> ApiRequest::param(const std::string& key) const {
    auto it = params.find(key);
    if (it == params.end()) return std::nullopt;
    // With a repeated key, any one of its values may be returned.
    return it->second;
}

std::optional<std::string> RawRequest::param(const std::string& key) const {
    auto it = params.find(key);
    if (it == params.end()) return std::nullopt;
    return it->second;
}

RawReply RawReply::json(const nlohmann::json& body, int status) {
    RawReply reply;
    reply.status = status;
    // Compact output; invalid UTF-8 is replaced instead of making dump throw.
    reply.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return reply;
}

ApiReply ApiReply::envelope(int statusCode, const std::string& message, nlohmann::json result, int httpStatus) {
    ApiReply reply;
    reply.status = httpStatus;
    reply.body = nlohmann::json{{"StatusCode", statusCode}, {"Message", message}, {"Result", std::move(result)}};
    return reply;
}

void ApiRouter::add(const std::string& path, bool needsLogin, Handler handler) {
    // Adding a path again replaces its route, which is how one path can be wrapped by a later
    // handler.
    routes_[path] = Route{needsLogin, std::move(handler)};
}

const ApiRouter::Route* ApiRouter::find(const std::string& path) const {
    auto it = routes_.find(path);
    return it == routes_.end() ? nullptr : &it->second;
}

void ApiRouter::addRaw(const std::string& prefix, RawHandler handler) { rawRoutes_[prefix] = std::move(handler); }

const ApiRouter::RawHandler* ApiRouter::findRaw(const std::string& path) const {
    const RawHandler* best = nullptr;
    size_t bestLength = 0;
    for (const auto& [prefix, handler] : rawRoutes_)
        if (path.rfind(prefix, 0) == 0 && (!best || prefix.size() > bestLength)) {
            best = &handler;
            bestLength = prefix.size();
        }
    return best;
}

}  // namespace devserver
