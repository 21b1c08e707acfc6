/*
 * Registers the login-only P币 gift endpoint, which checks the receiver and the amount and then
 * moves the coins in one moveMoney call.
 */
#include "devserver/GiftEndpoints.h"

#include <algorithm>

#include "devserver/DemoData.h"
#include "devserver/Ledger.h"
#include "devserver/RequestUser.h"

namespace devserver {

namespace {

constexpr const char* kShort = "P币余额不足";
// Past this many digits a gift is beyond any balance.
constexpr size_t kLongestGift = 12;

ApiReply presentCoins(const ApiRequest& request, ServerState& state) {
    auto uid = requestUser(request, state);
    if (!uid) return noSuchUser();
    // An absent mobile looks up the empty string. The empty() check refuses it even if some user
    // matches.
    auto receiver = state.data.userByPhone(request.param("mobile").value_or(""));
    if (!receiver || request.param("mobile")->empty()) return ApiReply::envelope(0, "该手机号未注册");
    std::string receiverId = DemoData::idText(*receiver);
    if (receiverId == *uid) return ApiReply::envelope(0, "不能赠送给自己");
    std::string coins = request.param("coins").value_or("");
    // A whole number has only digits and no leading zero, so "0", "007", "-5" and "1.5" are all
    // refused.
    bool whole = !coins.empty() && coins[0] != '0' &&
                 std::all_of(coins.begin(), coins.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!whole) return ApiReply::envelope(0, "P币数量必须是整数");
    // With at most 12 digits, the ×100 below stays far inside int64: 999999999999 coins are about
    // 1e14 hundredths.
    if (coins.size() > kLongestGift) return ApiReply::envelope(0, kShort);
    int64_t hundredths = std::stoll(coins) * 100;
    // Both moves go in one call, so the debit and the credit land together or not at all. Any
    // refusal, whether an unknown user or a short balance, answers the shortage message. Example:
    // coins "25" debits 2500 hundredths from the sender and credits 2500 to the receiver.
    if (!state.data.moveMoney({coinMove(*uid, -hundredths, kGiftSent), coinMove(receiverId, hundredths, kGiftReceived)},
                              state.now()))
        return ApiReply::envelope(0, kShort);
    return ApiReply::envelope(1, "赠送成功");
}

}  // namespace

void addGiftEndpoints(ApiRouter& router) { router.add("v1/user/presentCoins", true, presentCoins); }

}  // namespace devserver
