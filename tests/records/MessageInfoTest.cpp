#include <vector>

#include "RecordsFixture.h"
#include "platform/core/Foundation.h"
#include "services/records/MessageInfo.h"
#include "services/records/MessageManager.h"

namespace {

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
    MessageInfo first;
    EXPECT_TRUE(first.existsItem());
    EXPECT_TRUE(first.containsProperty("title"));
    EXPECT_TRUE(first.containsProperty("MSG_ID"));
    EXPECT_FALSE(first.containsProperty("sender"));
    ASSERT_TRUE(storeMessage("m1", "hello", "2015-06-01 09:00:00"));

    MessageInfo second;  // finds the table and leaves its rows alone
    EXPECT_EQ(rowCount("sqlite_master WHERE type = 'table' AND name = 'TBL_MESSAGEINFO'"), 1);
    EXPECT_EQ(rowCount("tbl_messageinfo"), 1);
    EXPECT_TRUE(second.createProperty("sender TEXT"));
    EXPECT_TRUE(second.containsProperty("sender"));
}

TEST_F(RecordsTest, AMessageIdDeliveredTwiceKeepsOneRowWithTheSecondContent) {
    ASSERT_TRUE(storeMessage("m1", "first", "2015-06-01 09:00:00", "one"));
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

TEST_F(RecordsTest, AMessageWithoutTitleIsLeftOutAndItsPageIsShorter) {
    ASSERT_TRUE(storeMessage("a", "A", "2015-06-03 00:00:00"));
    ASSERT_TRUE(storeMessage("b", "", "2015-06-02 00:00:00"));
    MessageInfo untitled;
    untitled.mMsgId = "c";
    untitled.mTime = "2015-06-01 00:00:00";
    ASSERT_TRUE(untitled.saveItem());
    ASSERT_TRUE(storeMessage("d", "D", "2015-05-31 00:00:00"));

    EXPECT_EQ(idsOfPage({0, 3}), (std::vector<std::string>{"a"}));
    EXPECT_EQ(idsOfPage({3, 3}), (std::vector<std::string>{"d"}));
}

TEST_F(RecordsTest, DeletingAMessageThatIsGoneAnswersYesAndChangesNothing) {
    ASSERT_TRUE(storeMessage("keep", "k", "2015-06-01 00:00:00"));
    ASSERT_TRUE(storeMessage("drop", "d", "2015-06-02 00:00:00"));
    auto gone = MessageInfo::initById("drop");
    EXPECT_TRUE(gone->deleteItem());
    EXPECT_TRUE(gone->deleteItem());
    EXPECT_EQ(idsOfPage({0, 20}), (std::vector<std::string>{"keep"}));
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
    EXPECT_EQ(MessageInfo::initWithDictionary(Json::object()), nullptr);
    EXPECT_EQ(MessageInfo::initWithDictionary(Json::array({1})), nullptr);
    auto message = MessageInfo::initWithDictionary(
        Json::parse(R"({"MessageId": 77, "Title": "标题", "Content": null, "Time": "2015-06-01 09:00:00"})"));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->mMsgId, "77");
    EXPECT_EQ(message->mTitle, "标题");
    EXPECT_FALSE(message->mContent.has_value());
    EXPECT_EQ(message->mTime, "2015-06-01 09:00:00");
}
