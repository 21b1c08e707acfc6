/*
 * Tests for message records saved with MessageInfo::saveItem, read back by id, and listed in pages
 * by MessageManager::fetchMessagesForRange. storeMessage fills and saves one record, and idsOfPage
 * turns a page into its ids, so each case compares plain id lists. Each test starts on the
 * fixture's fresh data folder, so the table exists only once a MessageInfo is constructed. The
 * cases fix the list order (newest time first, equal times in stored order). They also fix that
 * untitled rows are dropped before a range's offset is counted, and what deletes, id-less saves
 * and dictionary parsing answer.
 */
#include <cstdio>
#include <vector>

#include "RecordsFixture.h"
#include "platform/core/Foundation.h"
#include "services/records/MessageInfo.h"
#include "services/records/MessageManager.h"

namespace {

// Returns saveItem's answer so each caller can assert it; content defaults to "body" because only
// the listing fields matter here.
bool storeMessage(const std::string& id, const std::string& title, const std::string& time,
                  const std::string& content = "body") {
    MessageInfo message;
    message.mMsgId = id;
    message.mTitle = title;
    message.mContent = content;
    message.mTime = time;
    return message.saveItem();
}

std::vector<std::string> idsOfPage(platform::Range range) {
    std::vector<std::string> ids;
    for (const auto& message : MessageManager::fetchMessagesForRange(range))
        ids.push_back(message->mMsgId.value_or("?"));
    return ids;
}

}  // namespace

TEST_F(RecordsTest, TheFirstMessageRecordCreatesItsTableAndLaterOnesFindIt) {
    EXPECT_EQ(rowCount("sqlite_master WHERE type = 'table' AND name = 'TBL_MESSAGEINFO'"), 0);
    // Constructing the first record is what makes the table: the count is 0 before it and 1
    // afterwards.
    MessageInfo first;
    EXPECT_TRUE(first.existsItem());
    EXPECT_TRUE(first.containsProperty("title"));
    // Both "title" and "MSG_ID" are expected to be found, so the check is not tied to one letter
    // case; an unknown column answers false.
    EXPECT_TRUE(first.containsProperty("MSG_ID"));
    EXPECT_FALSE(first.containsProperty("sender"));
    ASSERT_TRUE(storeMessage("m1", "hello", "2015-06-01 09:00:00"));

    MessageInfo second;  // finds the table and leaves its rows alone
    EXPECT_EQ(rowCount("sqlite_master WHERE type = 'table' AND name = 'TBL_MESSAGEINFO'"), 1);
    EXPECT_EQ(rowCount("tbl_messageinfo"), 1);
    // createProperty takes a column definition, name then type, and the new column is found at
    // once.
    EXPECT_TRUE(second.createProperty("sender TEXT"));
    EXPECT_TRUE(second.containsProperty("sender"));
}

TEST_F(RecordsTest, AMessageIdDeliveredTwiceKeepsOneRowWithTheSecondContent) {
    ASSERT_TRUE(storeMessage("m1", "first", "2015-06-01 09:00:00", "one"));
    // The second save of "m1" replaces the first: one row remains, and every field comes from the
    // later call.
    ASSERT_TRUE(storeMessage("m1", "second", "2015-06-02 10:00:00", "two"));
    EXPECT_EQ(rowCount("tbl_messageinfo"), 1);
    auto stored = MessageInfo::initById("m1");
    EXPECT_EQ(stored->mTitle, "second");
    EXPECT_EQ(stored->mContent, "two");
    EXPECT_EQ(stored->mTime, "2015-06-02 10:00:00");
}

TEST_F(RecordsTest, PagesComeNewestTimeFirst) {
    ASSERT_TRUE(storeMessage("june2", "t", "2015-06-02 08:00:00"));
    ASSERT_TRUE(storeMessage("june1", "t", "2015-06-01 09:00:00"));
    ASSERT_TRUE(storeMessage("june3", "t", "2015-06-03 07:00:00"));
    struct Case {
        platform::Range range;
        std::vector<std::string> ids;
    };
    // With three rows, {2, 2} gets the one that is left and {3, 2} and {0, 0} get none. The
    // largest size_t for both fields must give an empty page rather than rows from an overflowed
    // sum.
    const Case cases[] = {
        {{0, 2}, {"june3", "june2"}},
        {{2, 2}, {"june1"}},
        {{0, 20}, {"june3", "june2", "june1"}},
        {{0, 0}, {}},
        {{3, 2}, {}},
        {{static_cast<size_t>(-1), static_cast<size_t>(-1)}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.range.location << "," << c.range.length);
        EXPECT_EQ(idsOfPage(c.range), c.ids);
    }
}

// Untitled rows (empty, NULL, or without an id) are never listed and never
// counted: the pages around them are as if they were not stored.
TEST_F(RecordsTest, MessagesWithoutTitleAreLeftOutBeforeThePageIsCounted) {
    ASSERT_TRUE(storeMessage("a", "A", "2015-06-03 00:00:00"));
    ASSERT_TRUE(storeMessage("b", "", "2015-06-02 00:00:00"));
    MessageInfo untitled;
    untitled.mMsgId = "c";
    untitled.mTime = "2015-06-01 00:00:00";
    ASSERT_TRUE(untitled.saveItem());
    ASSERT_TRUE(storeMessage("d", "D", "2015-05-31 00:00:00"));
    ASSERT_TRUE(storeMessage("e", "E", "2015-05-30 00:00:00"));
    {
        // Written by plain SQL because saveItem refuses a record without an id; its title and
        // newest time would put it first if it were listed.
        PVADatabaseSession session;
        ASSERT_TRUE(PVADatabaseStatement(session.handle(),
                                         "INSERT INTO tbl_messageinfo (msg_id, title, time) "
                                         "VALUES (NULL, 'no id', '2015-06-04 00:00:00')")
                        .run());
    }
    struct Case {
        platform::Range range;
        std::vector<std::string> ids;
    };
    // Only a, d and e count, so offsets index that list: {1, 1} is d, {2, 3} is e alone and {3, 3}
    // is past the end.
    const Case cases[] = {
        {{0, 3}, {"a", "d", "e"}},
        {{0, 2}, {"a", "d"}},
        {{1, 1}, {"d"}},
        {{2, 3}, {"e"}},
        {{3, 3}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.range.location << "," << c.range.length);
        EXPECT_EQ(idsOfPage(c.range), c.ids);
    }
}

// One untitled payload among the newest twenty used to shorten the first page,
// which read as the end of the list; pages of twenty now reach every message.
TEST_F(RecordsTest, PagesOfTwentyReachEveryTitledMessagePastAnUntitledOne) {
    std::vector<std::string> titled;
    for (int i = 0; i < 46; ++i) {
        char time[32];
        // i runs from 0 to 45, so minutes fall from 59 to 14, always with two digits, and text
        // order matches time order.
        std::snprintf(time, sizeof time, "2016-01-01 10:%02d:00", 59 - i);  // m0 newest
        std::string id = "m" + std::to_string(i);
        ASSERT_TRUE(storeMessage(id, i == 5 ? "" : "t", time));
        if (i != 5) titled.push_back(id);
    }
    std::vector<std::string> listed;
    std::vector<size_t> sizes;
    for (size_t p = 0; p < 4; ++p) {
        auto ids = idsOfPage({p * 20, 20});
        sizes.push_back(ids.size());
        listed.insert(listed.end(), ids.begin(), ids.end());
    }
    // 46 stored minus the untitled m5 leaves 45: two full pages, then 5, then none.
    EXPECT_EQ(sizes, (std::vector<size_t>{20, 20, 5, 0}));
    EXPECT_EQ(listed, titled);
}

// Equal time texts keep the order the rows were stored in, across page edges.
TEST_F(RecordsTest, MessagesOfEqualTimeComeInStoredOrder) {
    for (const char* id : {"z", "y", "x", "w"}) ASSERT_TRUE(storeMessage(id, "t", "2015-06-01 00:00:00"));
    ASSERT_TRUE(storeMessage("v", "", "2015-06-01 00:00:00"));
    ASSERT_TRUE(storeMessage("newer", "t", "2015-06-02 00:00:00"));
    // Resaving y under a new title must keep it between z and x; the untitled v with the same time
    // is not listed.
    ASSERT_TRUE(storeMessage("y", "again", "2015-06-01 00:00:00"));  // an update keeps its place
    EXPECT_EQ(idsOfPage({0, 20}), (std::vector<std::string>{"newer", "z", "y", "x", "w"}));
    EXPECT_EQ(idsOfPage({2, 2}), (std::vector<std::string>{"y", "x"}));
}

TEST_F(RecordsTest, DeletingAMessageThatIsGoneAnswersYesAndChangesNothing) {
    ASSERT_TRUE(storeMessage("keep", "k", "2015-06-01 00:00:00"));
    ASSERT_TRUE(storeMessage("drop", "d", "2015-06-02 00:00:00"));
    auto gone = MessageInfo::initById("drop");
    EXPECT_TRUE(gone->deleteItem());
    EXPECT_TRUE(gone->deleteItem());
    EXPECT_EQ(idsOfPage({0, 20}), (std::vector<std::string>{"keep"}));
}

// The message list keeps a row whose delete failed, so the answer must say so.
TEST_F(RecordsTest, ADeleteTheDatabaseRefusesAnswersNoAndKeepsTheMessage) {
    ASSERT_TRUE(storeMessage("kept", "k", "2015-06-01 00:00:00"));
    {
        PVADatabaseSession session;
        // The trigger aborts every DELETE on the table, so deleteItem's false has to come from the
        // database refusing.
        PVADatabaseStatement trigger(session.handle(),
                                     "CREATE TRIGGER no_message_delete BEFORE DELETE ON tbl_messageinfo "
                                     "BEGIN SELECT RAISE(ABORT, 'locked'); END");
        ASSERT_TRUE(trigger.run());
    }
    EXPECT_FALSE(MessageInfo::initById("kept")->deleteItem());
    EXPECT_EQ(idsOfPage({0, 20}), (std::vector<std::string>{"kept"}));
}

TEST_F(RecordsTest, AMessageWithoutItsIdIsNeverWritten) {
    MessageInfo message;
    message.mTitle = "no id";
    EXPECT_FALSE(message.saveItem());
    message.mMsgId = "";
    EXPECT_FALSE(message.saveItem());
    EXPECT_EQ(rowCount("tbl_messageinfo"), 0);
}

TEST_F(RecordsTest, MessageFromADictionary) {
    using platform::Json;
    // Neither an empty object nor an array yields a record.
    EXPECT_EQ(MessageInfo::initWithDictionary(Json::object()), nullptr);
    EXPECT_EQ(MessageInfo::initWithDictionary(Json::array({1})), nullptr);
    auto message = MessageInfo::initWithDictionary(
        Json::parse(R"({"MessageId": 77, "Title": "标题", "Content": null, "Time": "2015-06-01 09:00:00"})"));
    ASSERT_TRUE(message);
    // A numeric MessageId becomes its decimal text, and a JSON null Content leaves mContent
    // without a value.
    EXPECT_EQ(message->mMsgId, "77");
    EXPECT_EQ(message->mTitle, "标题");
    EXPECT_FALSE(message->mContent.has_value());
    EXPECT_EQ(message->mTime, "2015-06-01 09:00:00");
}
