/*
 * Answers the three wallet balance endpoints from the user's stored record. userGold reads "Gold"
 * for the user that requestUser resolves. usableOf reads "Integral" or "Gold" for the token's user
 * and passes it through usableHundredths before formatting. A stored amount that is missing or
 * unreadable counts as zero.
 */
#include "devserver/WalletEndpoints.h"

#include "devserver/CoinAmount.h"
#include "devserver/RequestUser.h"

namespace devserver {

namespace {

int64_t storedHundredths(const nlohmann::json& user, const char* key) {
    auto it = user.find(key);
    // A missing key and a value hundredthsOf cannot read both give 0.
    return it == user.end() ? 0 : hundredthsOf(*it).value_or(0);
}

ApiReply userGold(const ApiRequest& request, ServerState& state) {
    auto uid = requestUser(request, state);
    if (!uid) return noSuchUser();
    auto user = state.data.userById(*uid);
    return ApiReply::envelope(1, "", amountJson(storedHundredths(*user, "Gold")));
}

ApiReply usableOf(const ApiRequest& request, ServerState& state, const char* key) {
    // The user comes only from the token here; any "uid" parameter is not consulted.
    auto user = request.userId ? state.data.userById(*request.userId) : std::nullopt;
    if (!user) return noSuchUser();
    return ApiReply::envelope(1, "", amountJson(usableHundredths(storedHundredths(*user, key))));
}

}  // namespace

void addWalletEndpoints(ApiRouter& router) {
    router.add("v1/user/getUserGold", true, userGold);
    router.add("v1/userBankWithdrawals/getUsableIntegral", true,
               [](const ApiRequest& request, ServerState& state) { return usableOf(request, state, "Integral"); });
    router.add("v1/userBankWithdrawals/getUsableGold", true,
               [](const ApiRequest& request, ServerState& state) { return usableOf(request, state, "Gold"); });
}

}  // namespace devserver
