/*
 * Four threads each run twenty rounds. In each round a message is saved, a range is fetched, the
 * message is read back, a user is saved and the login state is queried, all inside an outer
 * session held for the whole round, so each record call opens a nested session on the same thread.
 * Each thread counts its failures in its own slot of misses, so no counter is shared. At the end
 * there must be no misses, one message row per round and one user row per thread.
 */
#include <string>
#include <thread>
#include <vector>

#include "RecordsFixture.h"
#include "services/records/MessageInfo.h"
#include "services/records/MessageManager.h"
#include "services/records/UserInfo.h"

// Statements from four threads at once, each inside nested session pairs as a
// result loop that loads records does: nobody waits forever and nothing is lost.
TEST_F(RecordsTest, FourThreadsWithNestedSessionsLoseNothing) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 20;
    std::vector<std::thread> threads;
    std::vector<int> misses(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &misses] {
            for (int i = 0; i < kPerThread; ++i) {
                const std::string id = std::to_string(t) + "-" + std::to_string(i);
                PVADatabaseSession outer;
                MessageInfo message;
                message.mMsgId = id;
                message.mTitle = "title " + id;
                // The seconds part of the time runs from 10 to 29, so it always has two digits.
                message.mTime = "2015-06-01 00:00:" + std::to_string(10 + i);
                if (!message.saveItem()) ++misses[t];
                MessageManager::fetchMessagesForRange({0, 3});
                if (MessageInfo::initById(id)->mTitle != message.mTitle) ++misses[t];
                UserInfo user;
                user.mUserId = "user-" + std::to_string(t);
                user.mUserCoin = i;
                if (!user.saveItem()) ++misses[t];
                UserInfo::isLoginByOnly();
            }
        });
    }
    for (auto& thread : threads) thread.join();

    EXPECT_EQ(misses, std::vector<int>(kThreads, 0));
    EXPECT_EQ(rowCount("tbl_messageinfo"), kThreads * kPerThread);
    EXPECT_EQ(MessageManager::fetchMessagesForRange({0, 1000}).size(), static_cast<size_t>(kThreads * kPerThread));
    EXPECT_EQ(rowCount("tbl_userinfo"), kThreads);
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(UserInfo::initById("user-" + std::to_string(t))->mUserCoin, kPerThread - 1);
}
