/*
 * Describes the ad-list request and reads what screens need from each ad of its reply. The
 * request's success passes the reply through adsOfReply, so `loaded` runs only when "Result" is an
 * array; `done` is handed to the request unchanged.
 */
#include "ads/PVAAdList.h"

namespace PVAAdList {

PBRequest request(std::function<void(std::vector<platform::Json> ads)> loaded, std::function<void()> done) {
    PBRequest r;
    r.path = kPath;
    // Fixed parameters: at most 20 ads, type 0.
    r.parameters = [] { return parameterList({{"count", "20"}, {"type", "0"}}); };
    r.cancelTarget = false;
    r.silentFailure = true;
    r.success = [loaded = std::move(loaded)](const platform::Json& reply) {
        // When "Result" is not an array `loaded` is skipped and the shown list stays as it was.
        if (auto ads = adsOfReply(reply)) loaded(std::move(*ads));
    };
    r.completed = std::move(done);
    return r;
}

std::optional<std::vector<platform::Json>> adsOfReply(const platform::Json& reply) {
    const platform::Json& result = PBReplyResult(reply);
    if (!result.is_array()) return std::nullopt;
    // Each element is copied into its own Json, whatever its shape.
    return std::vector<platform::Json>(result.begin(), result.end());
}

std::string adName(const platform::Json& ad) { return platform::memberString(ad, "Name").value_or(""); }

std::optional<std::string> adPath(const platform::Json& ad) {
    auto path = platform::memberString(ad, "Path");
    // An empty "Path" counts as none, so callers need only the one test.
    if (!path || path->empty()) return std::nullopt;
    return path;
}

std::string adID(const platform::Json& ad) { return platform::memberText(ad, "Id").value_or(""); }

}  // namespace PVAAdList
