#pragma once

#include "devserver/ApiRouter.h"

namespace devserver {

// "v1/ads/getAdList", "v1/ads/getAdDetail", "v1/ads/getRandomAd" and the
// two-parameter "v1/user/makeMoney", from the demo data's "ads".
void addAdEndpoints(ApiRouter& router);

}  // namespace devserver
