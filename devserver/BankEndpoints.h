#pragma once

#include "devserver/ApiRouter.h"

namespace devserver {

// The user's bank cards: "v1/userBankInfo/getBankInfoByUid", "removeBank",
// "getBankType" (the five banks, each with its "Name"), "addBankInfo" and
// "modifyBankInfo" (the bank by name; the number 12 to 19 digits once spaces
// go, passing the Luhn check; holder and branch not blank). Every card path
// needs the login, its "uid" the token's user; a card is only ever its
// owner's.
void addBankEndpoints(ApiRouter& router);

}  // namespace devserver
