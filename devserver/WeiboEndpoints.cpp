/*
 * Imitates Weibo's users/show endpoint. Tokens are issued for numeric uids into one map, and any
 * of them lets a caller read the profile of whatever uid it names. handle dispatches on the path
 * after "weibo/". Errors carry an HTTP status, a Weibo error code, a message and the request path
 * with a leading "/".
 */
#include "devserver/WeiboEndpoints.h"

#include "devserver/Digest.h"

namespace devserver {

namespace {

constexpr const char* kWeiboPrefix = "weibo/";
// Only reported to the client: issued tokens are never removed or aged.
constexpr int kWeiboExpiresIn = 157679999;

RawReply error(int httpStatus, int code, const std::string& message, const std::string& request) {
    return RawReply::json({{"error", message}, {"error_code", code}, {"request", "/" + request}}, httpStatus);
}

bool isUid(const std::string& uid) {
    // At most 18 digits, so std::stoll in weiboProfileOf cannot overflow, since 10^18 is below the
    // int64_t limit of about 9.2 × 10^18.
    return !uid.empty() && uid.size() <= 18 && uid.find_first_not_of("0123456789") == std::string::npos;
}

// The profile Weibo keeps for a user; the demo user has a full one.
nlohmann::json weiboProfileOf(const std::string& uid) {
    // Only this uid gets a filled-in profile; others get generated names, "其他" as location and
    // zero counts.
    bool demo = uid == "1234567890";
    return {{"id", std::stoll(uid)},
            {"idstr", uid},
            {"screen_name", demo ? "派沃小博" : "用户" + uid},
            {"name", demo ? "派沃小博" : "用户" + uid},
            {"province", demo ? "44" : "100"},
            {"city", demo ? "3" : "1000"},
            {"location", demo ? "广东 深圳" : "其他"},
            {"description", demo ? "看广告，赚金币" : ""},
            {"url", ""},
            {"profile_image_url", "http://127.0.0.1/weibo/head/" + uid + ".jpg"},
            {"avatar_large", "http://127.0.0.1/weibo/head/" + uid + "-large.jpg"},
            {"gender", demo ? "f" : "n"},
            {"followers_count", demo ? 128 : 0},
            {"friends_count", demo ? 64 : 0},
            {"statuses_count", demo ? 32 : 0},
            {"created_at", "Mon Mar 02 10:00:00 +0800 2015"},
            {"verified", false}};
}

}  // namespace

std::optional<std::string> WeiboWebApi::issueToken(const std::string& uid) {
    if (!isUid(uid)) return std::nullopt;
    std::string token = "2.00" + randomHex(14);
    std::lock_guard lock(m_);
    tokens_[token] = uid;
    return token;
}

RawReply WeiboWebApi::handle(const RawRequest& request) {
    std::string path = request.path.substr(std::string(kWeiboPrefix).size());
    if (path == "2/users/show.json") return usersShow(request);
    if (path == "stand-in/token") {
        std::string uid = request.param("uid").value_or("");
        auto token = issueToken(uid);
        // A missing uid reads as empty and fails isUid, with the same 10017 error that usersShow
        // uses.
        if (!token) return error(400, 10017, "parameter (uid)'s value invalid", path);
        return RawReply::json({{"access_token", *token}, {"uid", uid}, {"expires_in", kWeiboExpiresIn}});
    }
    return error(404, 10014, "Request api not found!", path);
}

RawReply WeiboWebApi::usersShow(const RawRequest& request) {
    const std::string path = "2/users/show.json";
    // Only GET is served; any other method gets 405 before the token is looked at.
    if (request.method != "GET") return error(405, 10021, "HTTP method is not suported for this request!", path);
    auto token = request.param("access_token");
    if (!token || token->empty()) return error(403, 21301, "auth faild!", path);
    {
        // The lock is held only for the token lookup; building the profile touches no shared
        // state.
        std::lock_guard lock(m_);
        if (!tokens_.count(*token)) return error(400, 21332, "invalid_access_token", path);
    }
    std::string uid = request.param("uid").value_or("");
    // The uid is checked after the token and need not be the uid the token was issued for.
    if (!isUid(uid)) return error(400, 10017, "parameter (uid)'s value invalid", path);
    return RawReply::json(weiboProfileOf(uid));
}

void addWeiboEndpoints(ApiRouter& router) {
    auto api = std::make_shared<WeiboWebApi>();
    // One shared instance, so tokens issued through the token path work for users/show.
    router.addRaw(kWeiboPrefix, [api](const RawRequest& request, ServerState&) { return api->handle(request); });
}

}  // namespace devserver
