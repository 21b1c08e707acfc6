#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "devserver/ApiRouter.h"

namespace devserver {

// The WeChat account the WeChat app is signed in with when nobody says otherwise.
inline constexpr const char* kWeChatDemoUser = "demo";

// The WeChat OAuth web API, played under "wechat/" with WeChat's reply keys
// and error objects ("errcode", "errmsg"):
//   wechat/sns/oauth2/access_token?appid=&secret=&code=&grant_type=authorization_code
//   wechat/sns/userinfo?access_token=&openid=
//   wechat/sns/oauth2/refresh_token?appid=&grant_type=refresh_token&refresh_token=
// and the stand-in's own paths, the WeChat app's side and the tester's switch:
//   wechat/stand-in/code?appid=A[&user=U]  {"code": C}: a one-shot code for WeChat user U
//   wechat/stand-in/expire                 every access and refresh token issued so far expires
// The registered app is the "wechat_app_id" and "wechat_app_secret" the app is
// built with (PAVO_WECHAT_APP_ID / PAVO_WECHAT_APP_SECRET, else the development
// values). Thread-safe.
class WeChatOAuth {
public:
    WeChatOAuth(std::string appId, std::string appSecret);
    // The app registration from the environment, else the development values.
    static std::shared_ptr<WeChatOAuth> fromEnvironment();

    // None for an app id that is not registered.
    std::optional<std::string> issueCode(const std::string& appId, const std::string& user = kWeChatDemoUser);
    void expireTokens();
    RawReply handle(const RawRequest& request);

    // The open id WeChat gives `user` in this app.
    static std::string openIdOf(const std::string& user);

private:
    struct Grant {
        std::string user;
        bool expired = false;
    };
    RawReply accessToken(const RawRequest& request);
    RawReply userInfo(const RawRequest& request);
    RawReply refreshToken(const RawRequest& request);
    RawReply tokenReply(const std::string& user, const std::string& refresh);

    std::string appId_;
    std::string appSecret_;
    std::mutex m_;
    std::map<std::string, std::string> codes_;  // code -> user
    std::map<std::string, Grant> accessTokens_;
    std::map<std::string, Grant> refreshTokens_;
};

void addWeChatEndpoints(ApiRouter& router);

}  // namespace devserver
