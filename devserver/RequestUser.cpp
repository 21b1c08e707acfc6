/*
 * Ties a request's "uid" to its token's user, reads a record's owner id, and gives the shared
 * unknown-user reply.
 */
#include "devserver/RequestUser.h"

namespace devserver {

std::optional<std::string> requestUser(const ApiRequest& request, const ServerState& state) {
    auto uid = request.param("uid");
    // A request without a token user fails as a mismatch.
    if (!uid || !request.userId || *uid != *request.userId || !state.data.userById(*uid)) return std::nullopt;
    return uid;
}

std::string ownerIdOf(const nlohmann::json& record) {
    if (!record.is_object()) return {};
    auto it = record.find("Uid");
    return it == record.end() ? std::string() : DemoData::textOf(*it);
}

ApiReply noSuchUser() { return ApiReply::envelope(0, "用户不存在"); }

}  // namespace devserver
