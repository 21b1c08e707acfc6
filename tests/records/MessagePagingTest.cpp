#include <cstdio>
#include <string>
#include <vector>

#include "RecordsFixture.h"
#include "services/records/MessageInfo.h"
#include "services/records/MessageManager.h"

namespace {

void run(const std::string& sql) {
    PVADatabaseSession session;
    PVADatabaseStatement statement(session.handle(), sql);
    ASSERT_TRUE(statement.run()) << sql;
}

void store(const std::string& id, const std::optional<std::string>& title, const std::optional<std::string>& time) {
    MessageInfo message;
    message.mMsgId = id;
    message.mTitle = title;
    message.mContent = "body";
    message.mTime = time;
    ASSERT_TRUE(message.saveItem());
}

std::vector<std::string> ids(const std::vector<std::shared_ptr<MessageInfo>>& page) {
    std::vector<std::string> out;
    for (const auto& message : page) out.push_back(message->mMsgId.value_or("?"));
    return out;
}

// 80 rows: runs of equal times that cross page boundaries, untitled rows,
// rows with an empty blob title (they pass the query's filter), and rows
// without a time, which come last.
void storeMixedMessages() {
    MessageInfo creates;
    for (int i = 0; i < 70; ++i) {
        char time[32];
        std::snprintf(time, sizeof time, "2015-06-%02d 08:00:00", 28 - i / 4);
        store("m" + std::to_string(i), i % 11 == 3 ? "" : "t" + std::to_string(i), std::string(time));
    }
    for (int i = 0; i < 6; ++i) store("n" + std::to_string(i), "t", std::nullopt);
    for (int i = 0; i < 4; ++i)
        run("INSERT INTO tbl_messageinfo (msg_id, title, content, time) VALUES ('b" + std::to_string(i) +
            "', x'', 'body', '2015-06-2" + std::to_string(i) + " 08:00:00')");
}

}  // namespace

// Reading the pages one after another answers what each offset read alone
// answers (a fresh handle forgets where the last page ended).
TEST_F(RecordsTest, PagesReadInTurnMatchEachOffsetReadAlone) {
    storeMixedMessages();
    for (size_t length : {7u, 20u}) {
        SCOPED_TRACE(length);
        std::vector<std::vector<std::string>> inTurn;
        for (size_t location = 0; location < 100; location += length)
            inTurn.push_back(ids(MessageManager::fetchMessagesForRange({location, length})));
        size_t page = 0;
        for (size_t location = 0; location < 100; location += length, ++page) {
            relaunch();
            EXPECT_EQ(inTurn[page], ids(MessageManager::fetchMessagesForRange({location, length}))) << location;
        }
        EXPECT_FALSE(inTurn.front().empty());
        EXPECT_TRUE(inTurn.back().empty());
    }
}

// A write between two pages counts: the next page is read by its offset in
// the table as it is now, skipping or repeating as the rows moved.
TEST_F(RecordsTest, AWriteBetweenPagesShiftsTheNextPageByOffset) {
    storeMixedMessages();
    auto first = MessageManager::fetchMessagesForRange({0, 20});
    ASSERT_EQ(first.size(), 20u);
    ASSERT_TRUE(first.front()->deleteItem());
    auto second = ids(MessageManager::fetchMessagesForRange({20, 20}));
    relaunch();
    EXPECT_EQ(second, ids(MessageManager::fetchMessagesForRange({20, 20})));

    // A newer message stored meanwhile moves every row down by one.
    auto third = MessageManager::fetchMessagesForRange({40, 20});
    store("newest", "t", "2016-01-01 00:00:00");
    auto fourth = ids(MessageManager::fetchMessagesForRange({60, 20}));
    relaunch();
    EXPECT_EQ(fourth, ids(MessageManager::fetchMessagesForRange({60, 20})));
    ASSERT_FALSE(third.empty());
    ASSERT_FALSE(fourth.empty());
    EXPECT_EQ(third.back()->mMsgId, fourth.front()) << "the last row of the page before comes again";
}
