// The login token is kept in memory once read; these check it never goes stale.
#include <functional>
#include <string>
#include <vector>

#include "RecordsFixture.h"
#include "platform/core/Settings.h"
#include "services/records/SqlCipher.h"
#include "services/records/UserInfo.h"
#include "services/records/UserManager.h"

namespace {

// Login 1 marks the row as the logged-in user whose token userAuthByLogin answers.
bool saveUser(const std::string& id, const std::string& token, int32_t login) {
    UserInfo user;
    user.mUserId = id;
    user.mUserAuth = token;
    user.mUserLogin = login;
    return user.saveItem();
}

bool runSql(const std::string& sql) {
    PVADatabaseSession session;
    return PVADatabaseStatement(session.handle(), sql).run();
}

// One way the stored token changes: a printable name, the change itself (answering whether every
// step succeeded), and the token the next read must give.
struct TokenChange {
    const char* name;
    std::function<bool()> change;
    const char* tokenAfter;
};

// Lets gtest print a failing parameter by its name.
void PrintTo(const TokenChange& c, std::ostream* out) { *out << c.name; }

class TokenChangeTest : public RecordsTest, public ::testing::WithParamInterface<TokenChange> {};

}  // namespace

// Each way the token changes is seen by the very next read, after one that
// the cache would have answered.
TEST_P(TokenChangeTest, TheNextReadSeesTheChange) {
    ASSERT_TRUE(saveUser("u1", "first", 1));
    ASSERT_EQ(UserManager::userAuthByLogin(), "first");
    ASSERT_EQ(UserManager::userAuthByLogin(), "first");  // answered from memory now
    ASSERT_TRUE(GetParam().change());
    EXPECT_EQ(UserManager::userAuthByLogin(), GetParam().tokenAfter);
}

INSTANTIATE_TEST_SUITE_P(
    RecordsTest, TokenChangeTest,
    ::testing::Values(TokenChange{"renewal", [] { return saveUser("u1", "renewed", 1); }, "renewed"},
                      TokenChange{"logout", [] { return UserInfo::logoutByUserId("u1"); }, ""},
                      TokenChange{"another user logs in first in table order",
                                  [] {
                                      // u1's row is older than u0's and resaving only updates it,
                                      // so u1 stays first in table order and "first" is expected
                                      // even though u0 logged in between.
                                      return UserInfo::logoutByUserId("u1") && saveUser("u0", "zero", 1) &&
                                             saveUser("u1", "first", 1);
                                  },
                                  "first"},
                      TokenChange{"row rewritten by plain SQL",
                                  [] { return runSql("UPDATE tbl_userinfo SET user_auth = 'by-sql'"); }, "by-sql"},
                      TokenChange{"explicit transaction committed",
                                  [] {
                                      // The update and the commit go through separate runSql
                                      // calls; the read after the commit must give "tx".
                                      return runSql("BEGIN") && runSql("UPDATE tbl_userinfo SET user_auth = 'tx'") &&
                                             runSql("COMMIT");
                                  },
                                  "tx"},
                      TokenChange{"rows deleted", [] { return runSql("DELETE FROM tbl_userinfo"); }, ""}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so every other character of
        // the case name becomes '_'.
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST_F(RecordsTest, InsideAnOpenTransactionTheRowsAnswerAndARollbackRestoresTheOldToken) {
    ASSERT_TRUE(saveUser("u1", "old", 1));
    ASSERT_EQ(UserInfo::userAuthByLogin(), "old");

    PVADatabaseSession session;  // held, as a caller grouping writes would
    ASSERT_TRUE(runSql("BEGIN"));
    ASSERT_TRUE(saveUser("u1", "uncommitted", 1));
    EXPECT_EQ(UserInfo::userAuthByLogin(), "uncommitted");  // its own write, not the remembered token
    ASSERT_TRUE(runSql("ROLLBACK"));
    // After the rollback the read must give "old" again, so the uncommitted token may not stay
    // remembered.
    EXPECT_EQ(UserInfo::userAuthByLogin(), "old");

    ASSERT_TRUE(runSql("BEGIN"));
    ASSERT_TRUE(UserInfo::logoutByUserId("u1"));
    // The logout is seen inside the transaction and still holds after the commit.
    EXPECT_EQ(UserInfo::userAuthByLogin(), "");
    ASSERT_TRUE(runSql("COMMIT"));
    EXPECT_EQ(UserInfo::userAuthByLogin(), "");
}

TEST_F(RecordsTest, AWriteFromAnotherThreadIsSeenAtOnce) {
    ASSERT_TRUE(saveUser("u1", "before", 1));
    ASSERT_EQ(UserInfo::userAuthByLogin(), "before");
    std::thread writer([] { saveUser("u1", "after", 1); });
    // Joined before reading, so the write has finished; the answer must not be the token that was
    // read before the thread ran.
    writer.join();
    EXPECT_EQ(UserInfo::userAuthByLogin(), "after");
}

// The file changed while the app was not running (another copy of it, a restore).
TEST_F(RecordsTest, ARelaunchReadsTheTokenFromTheFileAgain) {
    ASSERT_TRUE(saveUser("u1", "before", 1));
    ASSERT_EQ(UserInfo::userAuthByLogin(), "before");
    relaunch();

    // After the relaunch the file is changed through its own sqlite3 connection, keyed with the
    // same setting the app uses, outside the records classes.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(PVADatabaseManager::getDBPath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    const std::string key = platform::Settings::databaseKey();
    sqlite3_key(db, key.data(), static_cast<int>(key.size()));
    EXPECT_EQ(sqlite3_exec(db, "UPDATE tbl_userinfo SET user_auth = 'elsewhere'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    // Nothing remembered may outlive the relaunch, so the read must give the value written
    // outside.
    EXPECT_EQ(UserInfo::userAuthByLogin(), "elsewhere");
}
