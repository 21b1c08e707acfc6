/*
 * Two login-only demo-server endpoints that change a user record. One stores an ID number after
 * checking its shape. The other replaces a password after checking the mobile number, that the
 * account belongs to the caller, and the old password. Both answer in the envelope: StatusCode 1
 * on success, 0 with a message on any failure.
 */
#include "devserver/AccountEndpoints.h"

#include <algorithm>
#include <cctype>

namespace devserver {

namespace {

bool allDigits(const std::string& text) {
    // The cast to unsigned char keeps isdigit defined for bytes above 127. An empty string counts
    // as all digits, but the size checks keep it out.
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// A mainland ID number: 15 digits, or 17 digits (the first not 0) and a check
// digit or an upper-case X.
bool validIdNumber(const std::string& text) {
    if (text.size() == 15) return allDigits(text);
    // An 18-character number starting with '0' is refused; the 15-digit form has no rule for its
    // first digit.
    if (text.size() != 18 || text[0] < '1' || text[0] > '9') return false;
    if (!allDigits(text.substr(0, 17))) return false;
    // A lower-case 'x' check character is refused.
    return std::isdigit(static_cast<unsigned char>(text[17])) || text[17] == 'X';
}

ApiReply updateCardId(const ApiRequest& request, ServerState& state) {
    auto idCard = request.param("IdCard");
    if (!idCard || !validIdNumber(*idCard)) return ApiReply::envelope(0, "身份证号码不正确");
    // With no logged-in user this stops before updateUser. A failed update is reported as an
    // unknown user.
    bool updated = request.userId && state.data.updateUser(*request.userId, [&](nlohmann::json& user) {
        user["IdCard"] = *idCard;
        user["IdcardIsCorrect"] = 1;
    });
    if (!updated) return ApiReply::envelope(0, "用户不存在");
    return ApiReply::envelope(1, "身份证信息已更新");
}

ApiReply editPassword(const ApiRequest& request, ServerState& state) {
    auto mobile = request.param("mobile");
    auto password = request.param("password");
    auto newPassword = request.param("newPassword");
    if (!mobile || mobile->empty()) return ApiReply::envelope(0, "请输入手机号");
    auto user = state.data.userByPhone(*mobile);
    // Only the logged-in user's own password may be changed.
    if (!user || !request.userId || DemoData::idText(*user) != *request.userId)
        return ApiReply::envelope(0, "用户不存在");
    auto stored = user->find("Password");
    // A missing or non-string stored password also counts as a wrong old password.
    if (!password || stored == user->end() || !stored->is_string() || stored->get<std::string>() != *password)
        return ApiReply::envelope(0, "原密码错误");
    // The new password is checked only after the old one matches, so a wrong old password is
    // reported first.
    if (!newPassword || newPassword->empty()) return ApiReply::envelope(0, "请输入新密码");
    state.data.updateUser(*request.userId, [&](nlohmann::json& u) { u["Password"] = *newPassword; });
    return ApiReply::envelope(1, "密码修改成功");
}

}  // namespace

void addAccountEndpoints(ApiRouter& router) {
    // true means a login is needed, which is what sets request.userId.
    router.add("v1/user/updateCardId", true, updateCardId);
    router.add("v1/user/editPassword", true, editPassword);
}

}  // namespace devserver
