#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "devserver/ApiRouter.h"

namespace devserver {

// The kinds of statement entry: the code the statement filter names ("type")
// and the title a row shows.
struct EntryKind {
    const char* code;
    const char* title;
};
inline constexpr EntryKind kLikeCredit{"4", "点击广告"};
inline constexpr EntryKind kAnswerCredit{"5", "答题奖励"};
inline constexpr EntryKind kShareCredit{"6", "分享奖励"};
inline constexpr EntryKind kReferralReward{"8", "感恩奖励"};
inline constexpr EntryKind kGiftSent{"9", "赠送P币"};
inline constexpr EntryKind kGiftReceived{"10", "获赠P币"};
inline constexpr EntryKind kCoinWithdrawal{"20", "平台提现"};

// A P币 move of that kind for the statement.
MoneyMove coinMove(const std::string& userId, int64_t hundredths, EntryKind kind);

// Credits P币 to a user at the server's time, entered in the statement; the
// new balance, none for an unknown user.
std::optional<int64_t> creditCoins(ServerState& state, const std::string& userId, int64_t hundredths, EntryKind kind);

}  // namespace devserver
