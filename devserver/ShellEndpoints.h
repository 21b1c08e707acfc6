#pragma once

#include "devserver/ApiRouter.h"

namespace devserver {

// What the app asks at launch: the guide pages ("v1/ads/getGuidingAds", from
// the demo data's "guideAds") and the newest version ("v1/user/checkVersion",
// from "appVersion"). Neither needs a login, but a token that is sent must be
// live: a dead one is answered 401, as the renewal after launch expects.
void addShellEndpoints(ApiRouter& router);

}  // namespace devserver
