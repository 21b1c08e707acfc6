/*
 * Checks that PBBaseInfo itself, and subclasses that do not override some of its operations,
 * answer false from those operations and leave the database untouched. A user, an account and a
 * version mark are saved first, so tables and rows exist that a wrongly run operation could
 * change. Each case then calls one operation through a base reference. Afterwards the rows, the
 * login lookups and the schema are checked for changes.
 */
#include <functional>
#include <memory>
#include <string>

#include "RecordsFixture.h"
#include "services/records/PBBaseInfo.h"
#include "services/records/UserInfo.h"
#include "services/records/VersionInfo.h"
#include "services/records/WeiXinInfo.h"

namespace {

bool hasColumn(const std::string& table, const std::string& column) {
    PVADatabaseSession session;
    PVADatabaseStatement query(session.handle(), "PRAGMA table_info(" + table + ")");
    while (query.next())
        if (query.text("name") == column) return true;
    return false;
}

}  // namespace

// The operations a record does not take over answer NO and touch nothing, even
// where its table exists and its row is there.
TEST_F(RecordsTest, OperationsARecordDoesNotTakeOverAnswerNoAndChangeNothing) {
    auto user = std::make_shared<UserInfo>();
    user->mUserId = "u1";
    user->mUserLogin = 1;
    ASSERT_TRUE(user->saveItem());
    auto account = std::make_shared<WeiXinInfo>();
    account->mOpenId = "o1";
    account->mBind = 1;
    ASSERT_TRUE(account->saveItem());
    auto mark = std::make_shared<VersionInfo>();
    mark->mVerId = VersionInfo::kMarkId;
    mark->mVersion = "3";
    ASSERT_TRUE(mark->saveItem());

    // Each case calls its operation through a PBBaseInfo reference, so it reaches whatever the
    // record's own class does for that call.
    struct Case {
        const char* name;
        std::shared_ptr<PBBaseInfo> record;
        std::function<bool(PBBaseInfo&)> operation;
    };
    auto base = std::make_shared<PBBaseInfo>();
    const Case cases[] = {
        {"base existsItem", base, [](PBBaseInfo& r) { return r.existsItem(); }},
        {"base createItem", base, [](PBBaseInfo& r) { return r.createItem(); }},
        {"base containsProperty", base, [](PBBaseInfo& r) { return r.containsProperty("user_id"); }},
        {"base createProperty", base, [](PBBaseInfo& r) { return r.createProperty("extra TEXT"); }},
        {"base saveItem", base, [](PBBaseInfo& r) { return r.saveItem(); }},
        {"base deleteItem", base, [](PBBaseInfo& r) { return r.deleteItem(); }},
        {"base isHasItem", base, [](PBBaseInfo& r) { return r.isHasItem(); }},
        {"user existsItem", user, [](PBBaseInfo& r) { return r.existsItem(); }},
        {"user createItem", user, [](PBBaseInfo& r) { return r.createItem(); }},
        {"user containsProperty", user, [](PBBaseInfo& r) { return r.containsProperty("user_id"); }},
        {"user createProperty", user, [](PBBaseInfo& r) { return r.createProperty("extra TEXT"); }},
        {"user deleteItem", user, [](PBBaseInfo& r) { return r.deleteItem(); }},
        {"account deleteItem", account, [](PBBaseInfo& r) { return r.deleteItem(); }},
        {"version existsItem", mark, [](PBBaseInfo& r) { return r.existsItem(); }},
        {"version createProperty", mark, [](PBBaseInfo& r) { return r.createProperty("extra TEXT"); }},
        {"version deleteItem", mark, [](PBBaseInfo& r) { return r.deleteItem(); }},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE labels any failing expectation with the case's name.
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.operation(*c.record));
    }

    // The deleteItem cases for user, account and mark left their rows in place.
    EXPECT_TRUE(user->isHasItem());
    EXPECT_TRUE(account->isHasItem());
    EXPECT_TRUE(mark->isHasItem());
    EXPECT_EQ(UserInfo::userIdByLogin(), "u1");
    EXPECT_EQ(WeiXinInfo::openIdByBind(), "o1");
    // Neither createProperty("extra TEXT") call on the user or the version record added a column.
    EXPECT_TRUE(hasColumn("tbl_userinfo", "user_id"));
    EXPECT_FALSE(hasColumn("tbl_userinfo", "extra"));
    EXPECT_FALSE(hasColumn("tbl_versioninfo", "extra"));
}
