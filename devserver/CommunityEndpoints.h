#pragma once

#include "devserver/ApiRouter.h"

namespace devserver {

// The relation centre's lists and the feedback, all for a logged-in user whose
// "uid" must be the token's own:
// - "v1/user/getUserRelations" (normal) and "v1/user/getAddedUserRelations"
//   (value-added) answer {"List", "ParentName"} for "level" 1 to 4, from the
//   demo data's "referrals" (user id -> segment -> "ParentName" and "levels");
//   a user or level without entries has an empty list.
// - "v1/user/feedback" takes a non-empty "content" and keeps nothing: what
//   arrived is in the server's request record.
void addCommunityEndpoints(ApiRouter& router);

}  // namespace devserver
