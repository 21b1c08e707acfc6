/*
 * Serves the relation lists and the feedback, both only after refuseOtherUser has matched the
 * "uid" parameter to the token's user. relations starts from an empty answer and fills
 * "ParentName" and "List" only where the stored "referrals" data has them with the right type. It
 * walks that data with objectMember, so a missing or mistyped level of the data just leaves the
 * default in place.
 */
#include "devserver/CommunityEndpoints.h"

#include <optional>
#include <string>

namespace devserver {

namespace {

// Nobody reads another user's relations or writes in another's name.
std::optional<ApiReply> refuseOtherUser(const ApiRequest& request) {
    auto uid = request.param("uid");
    // A missing login, a missing "uid" and someone else's id all get the same unknown-user reply.
    if (!uid || !request.userId || *uid != *request.userId) return ApiReply::envelope(0, "用户不存在");
    return std::nullopt;
}

// "1" to "4" exactly, as the app formats it.
std::optional<std::string> levelOf(const ApiRequest& request) {
    auto level = request.param("level");
    // Exactly one character, so "01" or "1 " is refused; the level then serves as the key into
    // "levels".
    if (!level || level->size() != 1 || (*level)[0] < '1' || (*level)[0] > '4') return std::nullopt;
    return level;
}

const nlohmann::json* objectMember(const nlohmann::json& object, const std::string& key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

ApiReply relations(const ApiRequest& request, const ServerState& state, const std::string& segment) {
    if (auto refusal = refuseOtherUser(request)) return *refusal;
    auto level = levelOf(request);
    if (!level) return ApiReply::envelope(0, "关系层级错误");
    nlohmann::json result = {{"List", nlohmann::json::array()}, {"ParentName", ""}};
    auto referrals = state.data.value("referrals");
    // Dereferencing request.userId holds because refuseOtherUser has already refused any request
    // without one.
    const nlohmann::json* user = referrals ? objectMember(*referrals, *request.userId) : nullptr;
    const nlohmann::json* relation = user ? objectMember(*user, segment) : nullptr;
    if (relation) {
        if (const auto* parent = objectMember(*relation, "ParentName"); parent && parent->is_string())
            result["ParentName"] = *parent;
        const auto* levels = objectMember(*relation, "levels");
        if (const auto* list = levels ? objectMember(*levels, *level) : nullptr; list && list->is_array())
            result["List"] = *list;
    }
    return ApiReply::envelope(1, "", std::move(result));
}

ApiReply feedback(const ApiRequest& request, ServerState&) {
    if (auto refusal = refuseOtherUser(request)) return *refusal;
    auto content = request.param("content");
    // The content is only checked for presence; nothing is kept.
    if (!content || content->empty()) return ApiReply::envelope(0, "反馈内容不能为空");
    return ApiReply::envelope(1, "感谢您的反馈");
}

}  // namespace

void addCommunityEndpoints(ApiRouter& router) {
    router.add("v1/user/getUserRelations", true,
               [](const ApiRequest& request, ServerState& state) { return relations(request, state, "normal"); });
    router.add("v1/user/getAddedUserRelations", true,
               [](const ApiRequest& request, ServerState& state) { return relations(request, state, "valueAdded"); });
    router.add("v1/user/feedback", true, feedback);
}

}  // namespace devserver
