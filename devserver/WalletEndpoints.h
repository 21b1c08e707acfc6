#pragma once

#include "devserver/ApiRouter.h"

namespace devserver {

// The wallet's balances: "v1/user/getUserGold" (the "uid"'s gold, which must be
// the token's user) and "v1/userBankWithdrawals/getUsableIntegral" and
// "getUsableGold" (no parameters: the token's user; the balance cut to whole
// hundreds, what may be withdrawn).
void addWalletEndpoints(ApiRouter& router);

}  // namespace devserver
