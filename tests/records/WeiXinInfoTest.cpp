/*
 * Tests WeiXinInfo's stored accounts: building one from a token reply, filling its profile from a
 * user-info reply, and the static queries that answer for the bound account. The bindAccount
 * helper does the binding screen's store step, so the tests release the bound account before
 * calling it again.
 */
#include "RecordsFixture.h"
#include "platform/core/Foundation.h"
#include "services/records/WeiXinInfo.h"

using platform::Json;

namespace {

// Builds the account from a token-reply JSON, then sets the open id, account id and bind flag that
// such a reply lacks; returns false if the reply is rejected or the row is not written.
bool bindAccount(const std::string& openId, const std::string& accessToken) {
    auto account = WeiXinInfo::initWithDictionary(
        Json{{"access_token", accessToken}, {"expires_in", 7200}, {"refresh_token", "refresh-" + openId}});
    if (!account) return false;
    account->mOpenId = openId;
    account->mAccountId = "acct";
    account->mBind = 1;
    return account->saveItem();
}

}  // namespace

TEST_F(RecordsTest, WithNoBoundAccountTheBindQueriesAnswerEmpty) {
    EXPECT_EQ(WeiXinInfo::openIdByBind(), "");
    EXPECT_EQ(WeiXinInfo::accessTokenByBind(), "");
    EXPECT_EQ(WeiXinInfo::refreshTokenByBind(), "");
}

TEST_F(RecordsTest, BindingAnotherAccountReleasesTheFirstAndKeepsItsTokens) {
    ASSERT_TRUE(bindAccount("open-a", "access-a"));
    EXPECT_EQ(WeiXinInfo::openIdByBind(), "open-a");
    EXPECT_EQ(WeiXinInfo::accessTokenByBind(), "access-a");
    EXPECT_EQ(WeiXinInfo::initById("open-a")->mExpiresIn, "7200");  // a number becomes its text

    // The binding screen releases the bound account before storing a new one.
    ASSERT_TRUE(WeiXinInfo::updateBindById(WeiXinInfo::openIdByBind(), 0));
    ASSERT_TRUE(bindAccount("open-b", "access-b"));
    EXPECT_EQ(WeiXinInfo::openIdByBind(), "open-b");
    EXPECT_EQ(WeiXinInfo::accessTokenByBind(), "access-b");
    EXPECT_EQ(WeiXinInfo::refreshTokenByBind(), "refresh-open-b");
    auto released = WeiXinInfo::initById("open-a");
    EXPECT_EQ(released->mBind, 0);
    EXPECT_EQ(released->mAccessToken, "access-a");

    // Binding the first again updates its row.
    ASSERT_TRUE(WeiXinInfo::updateBindById("open-b", 0));
    ASSERT_TRUE(bindAccount("open-a", "access-a2"));
    EXPECT_EQ(WeiXinInfo::openIdByBind(), "open-a");
    EXPECT_EQ(WeiXinInfo::accessTokenByBind(), "access-a2");
    // One row each for open-a and open-b: binding open-a again rewrote its row instead of adding a
    // third.
    EXPECT_EQ(rowCount("tbl_weixininfo"), 2);
}

TEST_F(RecordsTest, ProfileFromTheUserInfoReply) {
    struct Case {
        Json sex;
        const char* expected;
    };
    // The codes 1 and 2, and the text "2", map to their labels; 0, null and an array all give the
    // unknown label.
    const Case cases[] = {{1, "男"}, {2, "女"}, {0, "未知"}, {nullptr, "未知"}, {"2", "女"}, {Json::array(), "未知"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sex.dump());
        WeiXinInfo account;
        account.loadByDictionary(
            Json{{"openid", "o1"}, {"nickname", "小明"}, {"headimgurl", "http://h/1"}, {"sex", c.sex}});
        EXPECT_EQ(account.mSex, c.expected);
        EXPECT_EQ(account.mOpenId, "o1");
        EXPECT_EQ(account.mNickName, "小明");
    }

    WeiXinInfo untouched;
    untouched.mNickName = "kept";
    // An empty reply changes no field, and mSex stays unset rather than taking the unknown label.
    untouched.loadByDictionary(Json::object());
    EXPECT_EQ(untouched.mNickName, "kept");
    EXPECT_FALSE(untouched.mSex.has_value());
    EXPECT_EQ(WeiXinInfo::initWithDictionary(Json::object()), nullptr);
}

TEST_F(RecordsTest, AnAccountWithoutItsOpenIdIsNeverWritten) {
    auto account = WeiXinInfo::initWithDictionary(Json{{"access_token", "a"}});
    ASSERT_TRUE(account);
    account->mBind = 1;
    // The reply had no openid and none was set, so saveItem refuses, nothing is written, and the
    // bind queries still answer empty.
    EXPECT_FALSE(account->saveItem());
    EXPECT_EQ(rowCount("tbl_weixininfo"), 0);
    EXPECT_EQ(WeiXinInfo::openIdByBind(), "");
}
