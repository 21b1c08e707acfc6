#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Foundation.h"
#include "services/records/PBBaseInfo.h"

// A WeChat account the user signed in with, keyed by its open id. The bound
// account is the first row, in table order, whose bind is 1. Making a record
// creates tbl_weixininfo when it is missing.
class WeiXinInfo : public PBBaseInfo {
public:
    std::optional<std::string> mOpenId;
    std::optional<std::string> mUnionId;
    std::optional<std::string> mAccountId;
    std::optional<std::string> mNickName;
    std::optional<std::string> mHeadUrl;
    std::optional<std::string> mProvince;
    std::optional<std::string> mCity;
    std::optional<std::string> mSex;  // "男", "女" or "未知"
    std::optional<std::string> mAccessToken;
    std::optional<std::string> mExpiresIn;  // seconds, as text
    std::optional<std::string> mRefreshToken;
    int32_t mBind = 0;  // 1 for the bound account

    // The bound account's open id and tokens; "" when none.
    static std::string openIdByBind();
    static std::string accessTokenByBind();
    static std::string refreshTokenByBind();
    static bool updateBindById(const std::string& openId, int64_t bind);

    WeiXinInfo();
    // The stored account of that open id; without a row the fields have no value.
    static std::shared_ptr<WeiXinInfo> initById(const std::string& openId);
    // From a token reply; none when it has no entries.
    static std::shared_ptr<WeiXinInfo> initWithDictionary(const platform::Json& tokenReply);
    // Takes the profile of a user-info reply; nothing when it has no entries.
    void loadByDictionary(const platform::Json& userInfoReply);

    bool existsItem() override;
    bool createItem() override;
    bool containsProperty(const std::string& column) override;
    // The definition comes from the calling code, never from input.
    bool createProperty(const std::string& definition) override;
    // Writes nothing and answers false without an open id.
    bool saveItem() override;
    bool isHasItem() override;
};
