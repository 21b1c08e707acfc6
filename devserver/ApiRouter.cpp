#include "devserver/ApiRouter.h"

namespace devserver {

std::optional<std::string> ApiRequest::param(const std::string& key) const {
    auto it = params.find(key);
    if (it == params.end()) return std::nullopt;
    return it->second;
}

ApiReply ApiReply::envelope(int statusCode, const std::string& message, nlohmann::json result, int httpStatus) {
    ApiReply reply;
    reply.status = httpStatus;
    reply.body = nlohmann::json{{"StatusCode", statusCode}, {"Message", message}, {"Result", std::move(result)}};
    return reply;
}

void ApiRouter::add(const std::string& path, bool needsLogin, Handler handler) {
    routes_[path] = Route{needsLogin, std::move(handler)};
}

const ApiRouter::Route* ApiRouter::find(const std::string& path) const {
    auto it = routes_.find(path);
    return it == routes_.end() ? nullptr : &it->second;
}

}  // namespace devserver
