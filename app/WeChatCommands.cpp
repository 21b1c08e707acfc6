// The console's "wechat" command: the person at the console plays the WeChat
// app, answering what the app asked of it.
//   wechat share ok|cancel|fail   answers the newest share
//   wechat auth ok|cancel         answers the newest authorization; "ok" gets a
//                                 code from the WeChat web API stand-in
//   wechat installed yes|no       whether WeChat is on the phone
//   wechat bound                  the bound WeChat account, if any

#include <optional>
#include <sstream>
#include <string>

#include "app/Console.h"
#include "platform/core/Foundation.h"
#include "platform/core/Settings.h"
#include "platform/services/WeChatClient.h"
#include "services/records/WeiXinInfo.h"
#include "social/WXManager.h"
#include "social/WXWebRequest.h"

namespace {

using platform::WeChatClient;

// WeChat's server hands the WeChat app a code for this app.
std::optional<std::string> codeFromStandIn(const std::string& appId) {
    std::string base = platform::Settings::string("wechat_api_base_url");
    if (!base.empty() && base.back() != '/') base += '/';
    auto text = WXFetchText(base + "stand-in/code?appid=" + WXQueryValue(appId));
    auto reply = text ? platform::parseJson(*text) : std::nullopt;
    return reply ? platform::memberString(*reply, "code") : std::nullopt;
}

ConsoleResult answered(bool ok, const char* what) {
    if (ok) return ConsoleResult::done();
    return ConsoleResult::failed(std::string("WeChat has no ") + what + " waiting for an answer");
}

ConsoleResult wechat(const std::string& arguments) {
    std::istringstream in(arguments);
    std::string what, answer;
    in >> what >> answer;
    if (what == "share") {
        if (answer == "ok") return answered(WeChatClient::answerShare(platform::WeChatSuccess), "share");
        if (answer == "cancel") return answered(WeChatClient::answerShare(platform::WeChatErrorUserCancel), "share");
        if (answer == "fail") return answered(WeChatClient::answerShare(platform::WeChatErrorSentFail), "share");
    } else if (what == "auth") {
        if (answer == "ok") {
            if (!WeChatClient::pendingRequest(platform::WeChatSentRequest::Kind::Auth))
                return answered(false, "authorization");
            WeChatClient::setCodeSource(codeFromStandIn);
            if (!WeChatClient::answerAuth(platform::WeChatSuccess))
                return ConsoleResult::failed("the WeChat web API gave no authorization code");
            return ConsoleResult::done();
        }
        if (answer == "cancel")
            return answered(WeChatClient::answerAuth(platform::WeChatErrorUserCancel), "authorization");
    } else if (what == "installed") {
        if (answer == "yes" || answer == "no") {
            WeChatClient::setInstalled(answer == "yes");
            return ConsoleResult::done();
        }
    } else if (what == "bound" && answer.empty()) {
        std::string openId = WeiXinInfo::openIdByBind();
        if (openId.empty()) return ConsoleResult::failed("no WeChat account is bound");
        auto record = WeiXinInfo::initById(openId);
        return ConsoleResult::done("bound: " + (record->mNickName ? *record->mNickName : openId) +
                                   (record->mAccountId ? " (" + *record->mAccountId + ")" : std::string()));
    }
    return ConsoleResult::failed(
        "usage: wechat share ok|cancel|fail, wechat auth ok|cancel, "
        "wechat installed yes|no, wechat bound");
}

[[maybe_unused]] const bool wechatRegistered =
    registerConsoleCommand("wechat", "wechat share ok|cancel|fail | auth ok|cancel | installed yes|no | bound", wechat);

}  // namespace
