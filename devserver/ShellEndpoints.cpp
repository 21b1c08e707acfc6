/*
 * Serves the guide pages and the app version straight from the demo data. A token that maps to no
 * user gets a 401 envelope, but a request with no token is served.
 */
#include "devserver/ShellEndpoints.h"

namespace devserver {

namespace {

bool deadToken(const ApiRequest& request, const ServerState& state) {
    return !request.token.empty() && !state.tokens.userFor(request.token);
}

ApiReply guidingAds(const ApiRequest& request, ServerState& state) {
    if (deadToken(request, state)) return ApiReply::envelope(0, "授权过期", nullptr, 401);
    auto pages = state.data.value("guideAds");
    // A missing or non-array "guideAds" still succeeds, with an empty list.
    return ApiReply::envelope(1, "", pages && pages->is_array() ? *pages : nlohmann::json::array());
}

ApiReply checkVersion(const ApiRequest& request, ServerState& state) {
    if (deadToken(request, state)) return ApiReply::envelope(0, "授权过期", nullptr, 401);
    auto version = state.data.value("appVersion");
    // A missing or non-object "appVersion" is a plain failure envelope, not a 401.
    if (!version || !version->is_object()) return ApiReply::envelope(0, "暂无版本信息");
    return ApiReply::envelope(1, "", *version);
}

}  // namespace

void addShellEndpoints(ApiRouter& router) {
    router.add("v1/ads/getGuidingAds", false, guidingAds);
    router.add("v1/user/checkVersion", false, checkVersion);
}

}  // namespace devserver
