#pragma once

#include "devserver/ApiRouter.h"

namespace devserver {

// "v1/user/presentCoins" (uid, mobile, coins): moves whole P币 from the
// logged-in user to the member with that mobile number in one ledger step,
// each side's statement gaining its entry. Refuses an unknown number, the
// sender's own and more than the balance.
void addGiftEndpoints(ApiRouter& router);

}  // namespace devserver
