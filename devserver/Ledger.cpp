/*
 * Builds P币 statement moves and credits them through the demo data's moveMoney, stamped with the
 * server's time.
 */
#include "devserver/Ledger.h"

namespace devserver {

MoneyMove coinMove(const std::string& userId, int64_t hundredths, EntryKind kind) {
    return MoneyMove{userId, Purse::Coins, hundredths, kind.code, kind.title};
}

std::optional<int64_t> creditCoins(ServerState& state, const std::string& userId, int64_t hundredths, EntryKind kind) {
    auto after = state.data.moveMoney({coinMove(userId, hundredths, kind)}, state.now());
    if (!after) return std::nullopt;
    // Only one move is passed, so the last value moveMoney gives back is taken.
    return after->back();
}

}  // namespace devserver
