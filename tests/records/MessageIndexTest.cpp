// The message list reads through an index on time that older files lack.
#include <string>
#include <vector>

#include "RecordsFixture.h"
#include "services/records/MessageInfo.h"
#include "services/records/MessageManager.h"

namespace {

int64_t timeIndexCount() {
    PVADatabaseSession session;
    PVADatabaseStatement query(session.handle(),
                               "SELECT count(*) AS n FROM sqlite_master WHERE type = 'index' AND "
                               "name = 'idx_messageinfo_time'");
    return query.next() ? query.integer("n") : -1;
}

bool exec(const std::string& sql) {
    PVADatabaseSession session;
    return PVADatabaseStatement(session.handle(), sql).run();
}

struct Row {
    std::string id;
    std::optional<std::string> title, content, time;
    bool operator==(const Row&) const = default;
};

std::vector<Row> page(platform::Range range) {
    std::vector<Row> rows;
    for (const auto& m : MessageManager::fetchMessagesForRange(range))
        rows.push_back({m->mMsgId.value_or("?"), m->mTitle, m->mContent, m->mTime});
    return rows;
}

}  // namespace

TEST_F(RecordsTest, TheMessageTableIsMadeWithItsTimeIndex) {
    MessageInfo first;
    EXPECT_EQ(timeIndexCount(), 1);
    MessageInfo second;
    EXPECT_EQ(timeIndexCount(), 1);
}

// A file from before the index: the table as it was first made, rows of every
// shape. It opens, gains the index, and every page reads as it did.
TEST_F(RecordsTest, AFileWrittenWithoutTheIndexGainsItAndReadsTheSame) {
    ASSERT_TRUE(exec("CREATE TABLE TBL_MESSAGEINFO(msg_id TEXT PRIMARY KEY, title TEXT, content TEXT, time TEXT)"));
    const char* rows =
        "INSERT INTO tbl_messageinfo (msg_id, title, content, time) VALUES "
        "('a', 'A', 'ca', '2015-06-03 00:00:00'), ('b', '', 'cb', '2015-06-02 00:00:00'), "
        "('c', NULL, 'cc', '2015-06-01 00:00:00'), ('d', 'D', NULL, '2015-05-31 00:00:00'), "
        "(NULL, 'no id', 'cn', '2015-07-01 00:00:00'), ('e', 'E', 'ce', NULL), "
        "('f', 'F', 'cf', '2016-01-01 00:00:00'), ('g', 'G', 'cg', '2015-12-31 23:59:59')";
    ASSERT_TRUE(exec(rows));
    ASSERT_EQ(timeIndexCount(), 0);
    const std::vector<platform::Range> ranges = {{0, 3}, {0, 20}, {2, 3}, {5, 5}, {8, 2}};
    std::vector<std::vector<Row>> before;
    for (auto range : ranges) before.push_back(page(range));

    relaunch();
    EXPECT_EQ(page({0, 20}), (std::vector<Row>{{"f", "F", "cf", "2016-01-01 00:00:00"},
                                                {"g", "G", "cg", "2015-12-31 23:59:59"},
                                                {"a", "A", "ca", "2015-06-03 00:00:00"},
                                                {"d", "D", std::nullopt, "2015-05-31 00:00:00"},
                                                {"e", "E", "ce", std::nullopt}}));
    EXPECT_EQ(timeIndexCount(), 1);
    for (size_t i = 0; i < ranges.size(); ++i) {
        SCOPED_TRACE(testing::Message() << ranges[i].location << "," << ranges[i].length);
        EXPECT_EQ(page(ranges[i]), before[i]);
    }
    EXPECT_EQ(MessageInfo::initById("d")->mTitle, "D");
}

// Messages of the same time come in the order they were stored, as the sort
// of a file without the index gave them.
TEST_F(RecordsTest, MessagesOfTheSameTimeKeepTheirOrderOnceTheIndexIsAdded) {
    ASSERT_TRUE(exec("CREATE TABLE TBL_MESSAGEINFO(msg_id TEXT PRIMARY KEY, title TEXT, content TEXT, time TEXT)"));
    for (int i = 0; i < 30; ++i) {
        MessageInfo m;
        m.mMsgId = "m" + std::to_string(i);
        m.mTitle = "t";
        m.mTime = "2015-06-" + std::to_string(10 + (i * 7) % 20);  // m0..m9 share their time with m20..m29
        ASSERT_TRUE(m.saveItem());
    }
    ASSERT_EQ(timeIndexCount(), 0);
    const auto before = page({3, 10});
    relaunch();
    ASSERT_EQ(timeIndexCount(), 1);
    EXPECT_EQ(page({3, 10}), before);
    std::vector<std::string> ids;
    for (const auto& row : page({3, 6})) ids.push_back(row.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"m8", "m28", "m5", "m25", "m2", "m22"}));
}
