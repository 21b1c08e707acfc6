#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "devserver/ApiRouter.h"

namespace devserver {

// The Weibo open web API, played under "weibo/" with Weibo's error objects
// ("error", "error_code", "request", HTTP 400 or 403):
//   weibo/2/users/show.json?access_token=&uid=   the profile of user `uid`
// and the stand-in's own path, the Weibo app's side of a sign-in:
//   weibo/stand-in/token?uid=U   {"access_token", "uid", "expires_in"}: a token for user U
// Any token the stand-in issued may read any user's profile. Thread-safe.
class WeiboWebApi {
public:
    // None for an empty or non-numeric user id.
    std::optional<std::string> issueToken(const std::string& uid);
    RawReply handle(const RawRequest& request);

private:
    RawReply usersShow(const RawRequest& request);

    std::mutex m_;
    std::map<std::string, std::string> tokens_;  // token -> uid
};

void addWeiboEndpoints(ApiRouter& router);

}  // namespace devserver
