#pragma once

#include "devserver/ApiRouter.h"

namespace devserver {

// Withdrawals to the user's own cards, kept in the top-level "withdrawals":
//   "v1/userBankWithdrawals/applyCashByCoins" and "applyCashByGold"
//       uid, bankId, amount: a positive whole multiple of 100 within the
//       usable amount; lowers the balance at once (P币 through the statement,
//       "20" "平台提现") and is pending until paid
//   "v1/userBankWithdrawals/withdrawalsList"
//       uid, isGrant ("0" pending, "1" paid): the user's records, newest
//       first, "CreateTime" in the server's time zone
void addWithdrawalEndpoints(ApiRouter& router);

}  // namespace devserver
