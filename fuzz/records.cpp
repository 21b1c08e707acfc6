// Records made from reply dictionaries: any reply makes a record or none
// without fault, and a record that is saved reads back unchanged from the
// database. Input: the reply's JSON text.

#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "platform/core/Foundation.h"
#include "platform/testing/TestContext.h"
#include "services/records/MessageInfo.h"
#include "services/records/UserInfo.h"
#include "services/records/WeiXinInfo.h"

namespace {

// A user without an id, or with an empty one, is skipped because initById needs the id to find it
// again. Optional texts are compared through value_or(""), so an absent field and an empty one
// count as equal.
void checkUser(const platform::Json& reply) {
    auto user = UserInfo::initByDictionary(reply);
    if (!user || !user->mUserId || user->mUserId->empty()) return;
    FUZZ_CHECK(user->saveItem());
    auto stored = UserInfo::initById(*user->mUserId);
    FUZZ_CHECK(stored);
    FUZZ_CHECK(stored->mUserId == user->mUserId);
    FUZZ_CHECK(stored->mUserMobile.value_or("") == user->mUserMobile.value_or(""));
    FUZZ_CHECK(stored->mUserPassword.value_or("") == user->mUserPassword.value_or(""));
    FUZZ_CHECK(stored->mUserName.value_or("") == user->mUserName.value_or(""));
    FUZZ_CHECK(stored->mUserAuth.value_or("") == user->mUserAuth.value_or(""));
    FUZZ_CHECK(stored->mUserGrade.value_or("") == user->mUserGrade.value_or(""));
    FUZZ_CHECK(stored->mUserGender.value_or("") == user->mUserGender.value_or(""));
    FUZZ_CHECK(stored->mUserProvince.value_or("") == user->mUserProvince.value_or(""));
    FUZZ_CHECK(stored->mUserCity.value_or("") == user->mUserCity.value_or(""));
    FUZZ_CHECK(stored->mUserDistrict.value_or("") == user->mUserDistrict.value_or(""));
    FUZZ_CHECK(stored->mUserStreet.value_or("") == user->mUserStreet.value_or(""));
    // The non-text fields must come back exactly as they were, absent or not.
    FUZZ_CHECK(stored->mUserType == user->mUserType);
    FUZZ_CHECK(stored->mUserAge == user->mUserAge);
    FUZZ_CHECK(stored->mUserGold == user->mUserGold);
    FUZZ_CHECK(stored->mUserCoin == user->mUserCoin);
    FUZZ_CHECK(stored->mUserLogin == user->mUserLogin);
}

// Same round trip as checkUser, keyed by the message id and covering its title, content and time.
void checkMessage(const platform::Json& dictionary) {
    auto message = MessageInfo::initWithDictionary(dictionary);
    if (!message || !message->mMsgId || message->mMsgId->empty()) return;
    FUZZ_CHECK(message->saveItem());
    auto stored = MessageInfo::initById(*message->mMsgId);
    FUZZ_CHECK(stored);
    FUZZ_CHECK(stored->mMsgId == message->mMsgId);
    FUZZ_CHECK(stored->mTitle.value_or("") == message->mTitle.value_or(""));
    FUZZ_CHECK(stored->mContent.value_or("") == message->mContent.value_or(""));
    FUZZ_CHECK(stored->mTime.value_or("") == message->mTime.value_or(""));
}

void checkWeiXin(const platform::Json& reply) {
    auto account = WeiXinInfo::initWithDictionary(reply);
    if (!account) return;
    // The same reply is loaded a second time before the open id is read, so the record that is
    // saved and compared holds both readings.
    account->loadByDictionary(reply);
    if (!account->mOpenId || account->mOpenId->empty()) return;
    FUZZ_CHECK(account->saveItem());
    auto stored = WeiXinInfo::initById(*account->mOpenId);
    FUZZ_CHECK(stored);
    FUZZ_CHECK(stored->mOpenId == account->mOpenId);
    FUZZ_CHECK(stored->mUnionId.value_or("") == account->mUnionId.value_or(""));
    FUZZ_CHECK(stored->mNickName.value_or("") == account->mNickName.value_or(""));
    FUZZ_CHECK(stored->mAccessToken.value_or("") == account->mAccessToken.value_or(""));
    FUZZ_CHECK(stored->mRefreshToken.value_or("") == account->mRefreshToken.value_or(""));
    FUZZ_CHECK(stored->mSex.value_or("") == account->mSex.value_or(""));
    FUZZ_CHECK(stored->mBind == account->mBind);
}

}  // namespace

// The context is built on the first input and kept for the run, so records saved by earlier inputs
// stay in the database; an id used again must still read back as the latest save.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One platform and database for the whole run: opening the encrypted
    // database per input would cost far more than the record.
    static platform::testing::TestContext context;
    auto reply = platform::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    // Text that does not parse as JSON makes no records and stops here.
    if (!reply) return 0;
    checkUser(*reply);
    // A message is tried both from the reply's "Result" and from the reply itself; member gives
    // null for a missing or null "Result", and then only the reply is tried.
    if (const platform::Json* result = platform::member(*reply, "Result")) checkMessage(*result);
    checkMessage(*reply);
    checkWeiXin(*reply);
    return 0;
}
