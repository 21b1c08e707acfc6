/*
 * Tests for the user record: building it from a login reply, saving it, reading it back by id, and
 * the queries on the logged-in user that UserInfo and UserManager both answer. The logged-in user
 * is the row with login 1 that comes first in table order. Logout clears that flag and the token
 * but keeps the rest of the row. A record without a user id is never written, and missing values
 * come back as no value or zero. Text of any shape, including quotes and an embedded NUL,
 * round-trips through the user, message and WeiXin records.
 */
#include "RecordsFixture.h"
#include "platform/core/Foundation.h"
#include "services/records/MessageInfo.h"
#include "services/records/UserInfo.h"
#include "services/records/UserManager.h"
#include "services/records/WeiXinInfo.h"

using platform::Json;

namespace {

// A login reply: the user fields sit under "Result", with Id as a number, Age as text and Integral
// with a fraction; it has no face or auto-login field.
const Json kLoginReply = Json::parse(R"({
  "StatusCode": 1, "Message": "登录成功",
  "Result": {"Id": 1001, "Phone": "13800138000", "Password": "0123456789abcdef", "Name": "张三",
             "LoginToken": "tok-1", "Level": 3, "Grade": "VIP", "Age": "28", "Gender": "男",
             "Province": "广东", "City": "深圳", "District": "南山", "Street": "科技园",
             "Gold": 50, "Integral": 12.5}
})");

// Name and token are built from the id so rows can be told apart; login 1 marks the current user.
UserInfo userWithId(const std::string& id, int32_t login) {
    UserInfo user;
    user.mUserId = id;
    user.mUserName = "user " + id;
    user.mUserAuth = "token-" + id;
    user.mUserLogin = login;
    return user;
}

}  // namespace

TEST_F(RecordsTest, NobodyLoggedInAnswersEmptyValues) {
    EXPECT_FALSE(UserInfo::isLoginByOnly());
    EXPECT_EQ(UserInfo::userIdByLogin(), "");
    EXPECT_EQ(UserManager::userAuthByLogin(), "");
    EXPECT_EQ(UserInfo::userAutoByLogin(), 0);
    EXPECT_FALSE(UserInfo::isLoginByUserId(""));
}

TEST_F(RecordsTest, LoginReplyIsStoredAsTheCurrentUserAndReadBackWhole) {
    auto user = UserInfo::initByDictionary(kLoginReply);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->mUserId, "1001");  // a numeric "Id" becomes its decimal text
    // Integral is read into mUserCoin; Level lands in mUserType and Gold in mUserGold, as the
    // checks below show.
    EXPECT_EQ(user->mUserCoin, 12.5);
    ASSERT_TRUE(user->saveItem());

    EXPECT_TRUE(UserManager::isLoginByOnly());
    EXPECT_EQ(UserManager::userIdByLogin(), "1001");
    EXPECT_EQ(UserManager::userAuthByLogin(), "tok-1");
    EXPECT_TRUE(UserManager::isLoginByUserId("1001"));
    // The reply has no auto-login field, yet the stored flag is expected to be 1.
    EXPECT_EQ(UserInfo::userAutoByLogin(), 1);

    auto stored = UserInfo::initById("1001");
    EXPECT_EQ(stored->mUserId, "1001");
    EXPECT_EQ(stored->mUserMobile, "13800138000");
    EXPECT_EQ(stored->mUserPassword, "0123456789abcdef");
    EXPECT_EQ(stored->mUserName, "张三");
    // A reply without a face reads back as empty text, not as no value.
    EXPECT_EQ(stored->mUserFace, "");
    EXPECT_EQ(stored->mUserAuth, "tok-1");
    EXPECT_EQ(stored->mUserAuto, 1);
    EXPECT_EQ(stored->mUserType, 3);
    EXPECT_EQ(stored->mUserGrade, "VIP");
    EXPECT_EQ(stored->mUserAge, 28);
    EXPECT_EQ(stored->mUserGender, "男");
    EXPECT_EQ(stored->mUserProvince, "广东");
    EXPECT_EQ(stored->mUserCity, "深圳");
    EXPECT_EQ(stored->mUserDistrict, "南山");
    EXPECT_EQ(stored->mUserStreet, "科技园");
    EXPECT_EQ(stored->mUserGold, 50);
    EXPECT_EQ(stored->mUserCoin, 12.5);
    EXPECT_EQ(stored->mUserLogin, 1);
}

TEST_F(RecordsTest, CoinBalanceKeepsItsCents) {
    UserInfo user = userWithId("1", 1);
    user.mUserCoin = 1234567.89;  // beyond what a float holds to the cent
    ASSERT_TRUE(user.saveItem());
    // Compared exactly: the stored double must come back unchanged.
    EXPECT_EQ(UserInfo::initById("1")->mUserCoin, 1234567.89);
}

TEST_F(RecordsTest, MissingAndNullReplyValuesAreStoredAsNoValue) {
    auto user = UserInfo::initByDictionary(Json::parse(R"({"Result": {"Id": "5", "Name": null, "Gold": null}})"));
    ASSERT_TRUE(user);
    ASSERT_TRUE(user->saveItem());
    auto stored = UserInfo::initById("5");
    EXPECT_FALSE(stored->mUserName.has_value());
    EXPECT_FALSE(stored->mUserMobile.has_value());
    // The missing Name and Mobile read back as no value, while the face is empty text and the null
    // Gold and absent Integral read as 0.
    EXPECT_EQ(stored->mUserFace, "");
    EXPECT_EQ(stored->mUserGold, 0);
    EXPECT_EQ(stored->mUserCoin, 0);
}

TEST_F(RecordsTest, ARecordWithoutItsUserIdIsNeverWritten) {
    struct Case {
        const char* name;
        const char* reply;
        bool record;
    };
    // A top-level value that is not an object gives no record. An object whose Result lacks a
    // usable Id gives a record with login 1, but saveItem refuses it.
    const Case cases[] = {
        {"empty object", "{}", false},
        {"array", "[1, 2]", false},
        {"null", "null", false},
        {"text", "\"Result\"", false},
        {"no Result", R"({"StatusCode": 1})", true},
        {"Result null", R"({"Result": null})", true},
        {"Result array", R"({"Result": [1, 2]})", true},
        {"no Id", R"({"Result": {"Name": "x", "LoginToken": "t"}})", true},
        {"Id null", R"({"Result": {"Id": null, "LoginToken": "t"}})", true},
        {"Id empty", R"({"Result": {"Id": "", "LoginToken": "t"}})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto user = UserInfo::initByDictionary(Json::parse(c.reply));
        ASSERT_EQ(user != nullptr, c.record);
        if (!user) continue;
        EXPECT_EQ(user->mUserLogin, 1);
        EXPECT_FALSE(user->saveItem());
        EXPECT_FALSE(user->isHasItem());
    }
    // None of the ten cases left a row, so nobody is logged in.
    EXPECT_EQ(rowCount("tbl_userinfo"), 0);
    EXPECT_FALSE(UserInfo::isLoginByOnly());
}

TEST_F(RecordsTest, WithTwoLoggedInRowsTheFirstInTableOrderIsCurrent) {
    ASSERT_TRUE(userWithId("zeta", 1).saveItem());
    // zeta is stored before alpha, so table order, not id order, makes zeta current.
    ASSERT_TRUE(userWithId("alpha", 1).saveItem());
    EXPECT_TRUE(UserInfo::isLoginByOnly());
    EXPECT_EQ(UserInfo::userIdByLogin(), "zeta");
    EXPECT_EQ(UserInfo::userAuthByLogin(), "token-zeta");
}

TEST_F(RecordsTest, LogoutClearsOnlyTheFlagAndTheToken) {
    UserInfo user = userWithId("8", 1);
    user.mUserMobile = "13900000000";
    user.mUserAuto = 1;
    ASSERT_TRUE(user.saveItem());

    // Logging out an unknown id answers true and leaves user 8 logged in.
    EXPECT_TRUE(UserInfo::logoutByUserId("no-such-user"));
    EXPECT_EQ(UserInfo::userIdByLogin(), "8");

    EXPECT_TRUE(UserManager::logoutByUserId(UserInfo::userIdByLogin()));
    EXPECT_FALSE(UserInfo::isLoginByOnly());
    EXPECT_FALSE(UserInfo::isLoginByUserId("8"));
    EXPECT_EQ(UserInfo::userIdByLogin(), "");
    EXPECT_EQ(UserInfo::userAuthByLogin(), "");
    auto stored = UserInfo::initById("8");
    // Only login and token are cleared; mobile, name and auto-login keep their stored values.
    EXPECT_EQ(stored->mUserLogin, 0);
    EXPECT_EQ(stored->mUserAuth, "");
    EXPECT_EQ(stored->mUserMobile, "13900000000");
    EXPECT_EQ(stored->mUserName, "user 8");
    EXPECT_EQ(stored->mUserAuto, 1);
}

TEST_F(RecordsTest, SavingTheSameIdTwiceUpdatesOneRowAndANewIdAddsOne) {
    UserInfo user = userWithId("3", 1);
    ASSERT_TRUE(user.saveItem());
    user.mUserAuth = "renewed";
    user.mUserCoin = 99.5;
    ASSERT_TRUE(user.saveItem());
    EXPECT_EQ(rowCount("tbl_userinfo"), 1);
    EXPECT_EQ(UserInfo::userAuthByLogin(), "renewed");
    EXPECT_EQ(UserInfo::initById("3")->mUserCoin, 99.5);

    // A second id adds a row, and with login 0 it does not become the current user.
    ASSERT_TRUE(userWithId("4", 0).saveItem());
    EXPECT_EQ(rowCount("tbl_userinfo"), 2);
    EXPECT_EQ(UserInfo::userIdByLogin(), "3");
}

TEST_F(RecordsTest, InitByIdWithoutARowGivesNoValues) {
    auto user = UserInfo::initById("missing");
    ASSERT_TRUE(user);
    // A missing row still yields a record, with every optional empty and every number 0.
    EXPECT_FALSE(user->mUserId || user->mUserMobile || user->mUserName || user->mUserAuth || user->mUserFace);
    EXPECT_EQ(user->mUserAuto + user->mUserType + user->mUserAge + user->mUserGold + user->mUserLogin, 0);
    EXPECT_EQ(user->mUserCoin, 0);
}

TEST_F(RecordsTest, FaceAndAutoLoginUpdates) {
    ASSERT_TRUE(userWithId("6", 1).saveItem());
    // An empty face is refused with false and leaves the column without a value.
    EXPECT_FALSE(UserInfo::updateFaceById("6", ""));
    EXPECT_FALSE(UserInfo::initById("6")->mUserFace.has_value());
    EXPECT_TRUE(UserInfo::updateFaceById("6", "face.png"));
    EXPECT_EQ(UserInfo::initById("6")->mUserFace, "face.png");

    // The auto-login flag is set by id and read back through the logged-in user.
    EXPECT_TRUE(UserInfo::updateAutoLoginById("6", 1));
    EXPECT_EQ(UserInfo::userAutoByLogin(), 1);
    EXPECT_TRUE(UserInfo::updateAutoLoginById("6", 0));
    EXPECT_EQ(UserInfo::userAutoByLogin(), 0);
}

// Values that would break a statement built as text are stored and read back byte for byte.
TEST_F(RecordsTest, QuotesChineseAndEmojiRoundTripThroughEveryRecord) {
    // A quote, text that would close a quoted literal and add a statement, mixed quotes with a
    // backslash, Chinese, emoji with a skin-tone modifier, and a NUL kept inside by the explicit
    // length of 10.
    const std::string values[] = {
        "O'Brien",          R"(x'); DROP TABLE tbl_userinfo; --)", R"("double" and 'single' and \backslash)", "王小明",
        "😀👍🏽 家", std::string("nul\0inside", 10),
    };
    int n = 0;
    for (const auto& value : values) {
        SCOPED_TRACE(value);
        // The id is numbered to stay unique and carries a quote itself.
        const std::string id = "id'" + std::to_string(++n);
        UserInfo user = userWithId(id, 0);
        user.mUserName = value;
        user.mUserAuth = value;
        ASSERT_TRUE(user.saveItem());
        EXPECT_EQ(UserInfo::initById(id)->mUserName, value);
        EXPECT_EQ(UserInfo::initById(id)->mUserAuth, value);

        MessageInfo message;
        message.mMsgId = value;
        message.mTitle = value;
        message.mContent = value;
        ASSERT_TRUE(message.saveItem());
        EXPECT_EQ(MessageInfo::initById(value)->mContent, value);

        WeiXinInfo account;
        account.mOpenId = value;
        account.mNickName = value;
        ASSERT_TRUE(account.saveItem());
        EXPECT_EQ(WeiXinInfo::initById(value)->mNickName, value);
    }
    // Six values give six user rows and six message rows, so no value merged with another or
    // changed a table.
    EXPECT_EQ(rowCount("tbl_userinfo"), 6);
    EXPECT_EQ(rowCount("tbl_messageinfo"), 6);
}
