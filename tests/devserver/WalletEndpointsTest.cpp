/*
 * Checks the wallet balance endpoints against the demo data, using the two logged-in users
 * prepared by `WalletServerTest`. It also checks that gold can be read only for the token's own
 * user, and that a dead or missing token gets 401 on every balance path.
 */
#include <gtest/gtest.h>

#include "WalletTestSupport.h"

namespace {

using WalletEndpointsTest = WalletServerTest;

TEST_F(WalletEndpointsTest, DemoBalancesAndTheirUsableHundreds) {
    // Usable amounts are the balances rounded down to whole hundreds: 356.5 gives 300, and 120
    // gives 100.
    EXPECT_DOUBLE_EQ(coins(demo), 356.5);
    EXPECT_DOUBLE_EQ(gold(demo), 120);
    EXPECT_DOUBLE_EQ(usableCoins(demo), 300);
    EXPECT_DOUBLE_EQ(usableGold(demo), 100);
    EXPECT_DOUBLE_EQ(coins(newcomer, kNewUid), 0);
    EXPECT_DOUBLE_EQ(gold(newcomer, kNewUid), 0);
    EXPECT_DOUBLE_EQ(usableCoins(newcomer), 0);
    EXPECT_DOUBLE_EQ(usableGold(newcomer), 0);
}

TEST_F(WalletEndpointsTest, GoldOfAnotherUserOrNoneIsRefused) {
    // Another user's uid, an unknown uid, an empty uid and a missing uid must all be refused in
    // the body.
    for (const std::map<std::string, std::string>& params :
         {std::map<std::string, std::string>{{"uid", kNewUid}}, {{"uid", "99999"}}, {{"uid", ""}}, {}})
        EXPECT_TRUE(refused(call("v1/user/getUserGold", params, demo)));
}

TEST_F(WalletEndpointsTest, ADeadTokenGets401) {
    // Ends the demo token on the server, so the same string is now a dead token.
    server->tokens().expire(demo);
    for (const char* path :
         {"v1/user/getUserGold", "v1/userBankWithdrawals/getUsableIntegral", "v1/userBankWithdrawals/getUsableGold"}) {
        EXPECT_EQ(get(path, {{"uid", kDemoUid}}, demo).status, 401) << path;
        EXPECT_EQ(get(path, {{"uid", kDemoUid}}, "").status, 401) << path;
    }
}

}  // namespace
