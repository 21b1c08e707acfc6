#pragma once

#include <optional>
#include <string>

#include "devserver/ApiRouter.h"

namespace devserver {

// The "uid" a request names when it is the logged-in user of its token and a
// known user; none otherwise, so nobody reads or moves another user's money.
std::optional<std::string> requestUser(const ApiRequest& request, const ServerState& state);

// The id text of the user a record belongs to (its "Uid"); empty when it has none.
std::string ownerIdOf(const nlohmann::json& record);

// The failure a request gets when requestUser() finds none.
ApiReply noSuchUser();

}  // namespace devserver
