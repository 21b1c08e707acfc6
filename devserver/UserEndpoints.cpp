#include "devserver/UserEndpoints.h"

namespace devserver {

namespace {

// The login reply's "Result": the user's record (its "Password" is the password
// form, as the app stores it) with the new token.
nlohmann::json loginResult(const nlohmann::json& user, const std::string& token) {
    nlohmann::json result = user;
    result["LoginToken"] = token;
    // 1 once the account's ID-card number is confirmed; the app asks for it otherwise.
    auto confirmed = user.find("IdcardIsCorrect");
    result["IdcardIsCorrect"] = confirmed != user.end() && *confirmed == 1 ? 1 : 0;
    return result;
}

ApiReply login(const ApiRequest& request, ServerState& state) {
    auto userName = request.param("userName");
    auto password = request.param("password");
    if (!userName || !password || userName->empty() || password->empty())
        return ApiReply::envelope(0, "请输入手机号和密码");
    auto user = state.data.userByPhone(*userName);
    const nlohmann::json* stored = nullptr;
    if (user)
        if (auto it = user->find("Password"); it != user->end() && it->is_string()) stored = &*it;
    if (!stored || stored->get<std::string>() != *password) return ApiReply::envelope(0, "用户名或密码错误");
    std::string token = state.tokens.issue(DemoData::idText(*user));
    return ApiReply::envelope(1, "登录成功", loginResult(*user, token));
}

ApiReply userCoins(const ApiRequest& request, ServerState& state) {
    auto uid = request.param("uid");
    if (!uid || *uid != request.userId) return ApiReply::envelope(0, "用户不存在");
    auto user = state.data.userById(*uid);
    if (!user) return ApiReply::envelope(0, "用户不存在");
    auto coins = user->find("Integral");
    return ApiReply::envelope(1, "", coins != user->end() && coins->is_number() ? *coins : nlohmann::json(0));
}

}  // namespace

void addUserEndpoints(ApiRouter& router) {
    router.add("v1/user/login", false, login);
    router.add("v1/user/getUserCoins", true, userCoins);
}

}  // namespace devserver
