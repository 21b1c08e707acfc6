#pragma once

#include "devserver/ApiRouter.h"

namespace devserver {

// Sharing ads to WeChat Moments, from the demo data's "sharingAds" (each names
// an ad of "ads" by "Id" and carries the shared page's "Title", "Content",
// "Url" and the "Reward" in coins):
//   "v1/ads/getSharingAdList"  weChatId            the sharing ads, as list rows
//   "v1/ads/getSharingAd"      aid, uid            the ad with its "Share" texts
//   "v1/ads/addWeChatSharing"  aid, uid, weChatId  credits the reward to the
//                                                  user once per ad and user, whatever
//                                                  account is reported
void addShareEndpoints(ApiRouter& router);

}  // namespace devserver
