#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Foundation.h"
#include "services/records/PBBaseInfo.h"

// A user who has logged in on this device: one row of tbl_userinfo, keyed by
// user_id. The current user is the first row, in table order, marked logged in.
class UserInfo : public PBBaseInfo {
public:
    std::optional<std::string> mUserId;
    std::optional<std::string> mUserMobile;
    std::optional<std::string> mUserPassword;  // the password digest sent at login
    std::optional<std::string> mUserName;
    std::optional<std::string> mUserFace;
    std::optional<std::string> mUserAuth;  // the login token
    int32_t mUserAuto = 0;                 // 1 when the user chose automatic login
    int32_t mUserType = 0;
    std::optional<std::string> mUserGrade;
    int32_t mUserAge = 0;
    std::optional<std::string> mUserGender;
    std::optional<std::string> mUserProvince;
    std::optional<std::string> mUserCity;
    std::optional<std::string> mUserDistrict;
    std::optional<std::string> mUserStreet;
    int32_t mUserGold = 0;
    double mUserCoin = 0;  // money: kept in full precision, stored as a real
    int32_t mUserLogin = 0;

    // Clears the login flag and the token of the rows with that id.
    static bool logoutByUserId(const std::string& userId);
    static bool isLoginByUserId(const std::string& userId);
    // Whether anyone is logged in.
    static bool isLoginByOnly();
    // The current user's id, or "" when nobody is logged in.
    static std::string userIdByLogin();
    // The current user's login token, or "".
    static std::string userAuthByLogin();
    static int64_t userAutoByLogin();
    // An empty face writes nothing and answers false.
    static bool updateFaceById(const std::string& userId, const std::string& face);
    static bool updateAutoLoginById(const std::string& userId, int64_t autoLogin);

    // The record of that id; without a row its texts have no value and its numbers are 0.
    static std::shared_ptr<UserInfo> initById(const std::string& userId);
    // The record of a login reply (its "Result"); none when the reply has no entries.
    static std::shared_ptr<UserInfo> initByDictionary(const platform::Json& reply);

    // What of a login reply's "Result" can serve as a login. The user id: a
    // non-empty text, or a whole number (its decimal text). The token: a
    // non-empty text the request headers can carry, of at most
    // kMaxLoginTokenBytes and without control characters. None otherwise.
    static constexpr size_t kMaxLoginTokenBytes = 4096;
    static std::optional<std::string> loginIdOf(const platform::Json& result);
    static std::optional<std::string> loginTokenOf(const platform::Json& result);

    // Writes nothing and answers false without a user id.
    bool saveItem() override;
    bool isHasItem() override;
};
