/*
 * Imitates WeChat's OAuth web API in process. A code issued for a user is exchanged once for an
 * access token and a refresh token; the access token reads the user's profile, and the refresh
 * token mints further access tokens. handle dispatches on the path after "wechat/", including two
 * extra paths that issue codes and expire every grant. All maps sit behind one mutex, and
 * tokenReply expects that mutex to be held already. Open ids and union ids come from SHA-1 of the
 * user name, so they are the same in every run.
 */
#include "devserver/WeChatEndpoints.h"

#include <cstdlib>

#include "devserver/Digest.h"

namespace devserver {

namespace {

constexpr const char* kWeChatPrefix = "wechat/";
// Only reported to the client: grants never lapse with time, only through expireTokens.
constexpr int kWeChatExpiresIn = 7200;
constexpr const char* kScope = "snsapi_userinfo,snsapi_base";

RawReply error(int code, const std::string& message) {
    return RawReply::json({{"errcode", code}, {"errmsg", message}});
}

std::string param(const RawRequest& request, const std::string& key) {
    auto value = request.param(key);
    return value ? *value : std::string();
}

std::string envOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset.
    return value && *value ? value : fallback;
}

// The profile WeChat keeps for a user; the demo account has a full one.
nlohmann::json weChatProfileOf(const std::string& user) {
    // Each non-demo user gets its own name as nickname and empty province and city.
    std::string openId = WeChatOAuth::openIdOf(user);
    bool demo = user == kWeChatDemoUser;
    return {{"openid", openId},
            {"nickname", demo ? "派沃小微" : user},
            {"sex", demo ? 1 : 0},
            {"province", demo ? "广东" : ""},
            {"city", demo ? "深圳" : ""},
            {"country", "中国"},
            {"headimgurl", "http://127.0.0.1/wechat/head/" + openId + ".png"},
            {"privilege", nlohmann::json::array()},
            {"unionid", "u" + sha1Hex("unionid:" + user).substr(0, 27)}};
}

}  // namespace

WeChatOAuth::WeChatOAuth(std::string appId, std::string appSecret)
    : appId_(std::move(appId)), appSecret_(std::move(appSecret)) {}

std::shared_ptr<WeChatOAuth> WeChatOAuth::fromEnvironment() {
    return std::make_shared<WeChatOAuth>(envOr("PAVO_WECHAT_APP_ID", "wxdev0000000000"),
                                         envOr("PAVO_WECHAT_APP_SECRET", "dev-wechat-app-secret"));
}

// "o" followed by 27 hexadecimal digits, 28 characters in all, derived from the user name alone.
std::string WeChatOAuth::openIdOf(const std::string& user) { return "o" + sha1Hex("openid:" + user).substr(0, 27); }

std::optional<std::string> WeChatOAuth::issueCode(const std::string& appId, const std::string& user) {
    // The app id must match exactly, and an empty user is refused.
    if (appId != appId_ || user.empty()) return std::nullopt;
    std::string code = randomHex(16);
    std::lock_guard lock(m_);
    codes_[code] = user;
    return code;
}

void WeChatOAuth::expireTokens() {
    std::lock_guard lock(m_);
    // Grants are marked rather than removed, so later use gets the "expired" errors 42001 and
    // 42002 instead of the "invalid" ones.
    for (auto& [token, grant] : accessTokens_) grant.expired = true;
    for (auto& [token, grant] : refreshTokens_) grant.expired = true;
}

RawReply WeChatOAuth::handle(const RawRequest& request) {
    // Drops the prefix by its length, so "wechat/sns/userinfo" becomes "sns/userinfo".
    std::string path = request.path.substr(std::string(kWeChatPrefix).size());
    if (path == "sns/oauth2/access_token") return accessToken(request);
    if (path == "sns/userinfo") return userInfo(request);
    if (path == "sns/oauth2/refresh_token") return refreshToken(request);
    if (path == "stand-in/code") {
        // A missing "user" falls back to kWeChatDemoUser, while an empty one reaches issueCode and
        // is refused there.
        auto code = issueCode(param(request, "appid"), request.param("user").value_or(kWeChatDemoUser));
        if (!code) return error(40013, "invalid appid");
        return RawReply::json({{"code", *code}});
    }
    if (path == "stand-in/expire") {
        expireTokens();
        return RawReply::json({{"errcode", 0}, {"errmsg", "ok"}});
    }
    // Unknown paths get a WeChat-style error object, with HTTP status 404.
    RawReply reply = error(-1, "system error");
    reply.status = 404;
    return reply;
}

// Both callers hold m_. Each call adds a fresh access token and leaves earlier ones live.
RawReply WeChatOAuth::tokenReply(const std::string& user, const std::string& refresh) {
    std::string access = randomHex(24);
    accessTokens_[access] = {user, false};
    return RawReply::json({{"access_token", access},
                           {"expires_in", kWeChatExpiresIn},
                           {"refresh_token", refresh},
                           {"openid", openIdOf(user)},
                           {"scope", kScope},
                           {"unionid", weChatProfileOf(user)["unionid"]}});
}

RawReply WeChatOAuth::accessToken(const RawRequest& request) {
    // The order of these checks decides which error a request with several faults receives: appid,
    // then secret, then code presence, then grant type, then the code lookup.
    if (!request.param("appid")) return error(41002, "appid missing");
    if (param(request, "appid") != appId_) return error(40013, "invalid appid");
    if (!request.param("secret")) return error(41004, "appsecret missing");
    if (param(request, "secret") != appSecret_) return error(40125, "invalid appsecret");
    if (!request.param("code")) return error(41008, "missing code");
    if (param(request, "grant_type") != "authorization_code") return error(40002, "invalid grant_type");
    std::lock_guard lock(m_);
    auto it = codes_.find(param(request, "code"));
    if (it == codes_.end()) return error(40029, "invalid code");
    std::string user = it->second;
    // A second exchange of the same code finds nothing and gets 40029.
    codes_.erase(it);  // a code is good for one exchange
    std::string refresh = randomHex(24);
    refreshTokens_[refresh] = {user, false};
    return tokenReply(user, refresh);
}

RawReply WeChatOAuth::userInfo(const RawRequest& request) {
    if (!request.param("access_token")) return error(41001, "access_token missing");
    std::lock_guard lock(m_);
    auto it = accessTokens_.find(param(request, "access_token"));
    if (it == accessTokens_.end()) return error(40001, "invalid credential, access_token is invalid or not latest");
    if (it->second.expired) return error(42001, "access_token expired");
    // The openid must be the one belonging to the token's own user.
    if (param(request, "openid") != openIdOf(it->second.user)) return error(40003, "invalid openid");
    return RawReply::json(weChatProfileOf(it->second.user));
}

RawReply WeChatOAuth::refreshToken(const RawRequest& request) {
    if (!request.param("appid")) return error(41002, "appid missing");
    if (param(request, "appid") != appId_) return error(40013, "invalid appid");
    if (param(request, "grant_type") != "refresh_token") return error(40002, "invalid grant_type");
    if (!request.param("refresh_token") || param(request, "refresh_token").empty())
        return error(41003, "refresh_token missing");
    std::lock_guard lock(m_);
    auto it = refreshTokens_.find(param(request, "refresh_token"));
    if (it == refreshTokens_.end()) return error(40030, "invalid refresh_token");
    if (it->second.expired) return error(42002, "refresh_token expired");
    // The same refresh token is sent back, and each refresh adds another access token for its
    // user.
    return tokenReply(it->second.user, it->first);
}

void addWeChatEndpoints(ApiRouter& router) {
    auto oauth = WeChatOAuth::fromEnvironment();
    // One instance is captured by the handler, so every request shares the same codes and tokens.
    router.addRaw(kWeChatPrefix, [oauth](const RawRequest& request, ServerState&) { return oauth->handle(request); });
}

}  // namespace devserver
