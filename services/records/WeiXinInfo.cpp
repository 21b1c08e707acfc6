/*
 * Stores WeiXin accounts in tbl_weixininfo, one row per open_id. Constructing a WeiXinInfo creates
 * the table when it is missing, so every instance, including those made by initById and
 * initWithDictionary, may run a CREATE TABLE. The bound account is the lowest-rowid row whose bind
 * is 1. Its tokens are read in two steps: first its open id is found, then one column of that row
 * is read. Replies from the token call and the user-info call fill the fields in turn, and
 * saveItem then inserts or updates the row by open_id.
 */
#include "services/records/WeiXinInfo.h"

#include "services/records/PVADatabaseSession.h"
#include "services/records/PVADatabaseStatement.h"

namespace {

constexpr const char* kWeiXinTable = "tbl_weixininfo";

// One column of the first row with that open id, or "".
std::string columnOfOpenId(const char* column, const std::string& openId) {
    PVADatabaseSession session;
    // column is pasted into the SQL, so it takes only literal column names; the open id goes in as
    // a parameter.
    PVADatabaseStatement query(session.handle(), std::string("SELECT ") + column +
                                                     " FROM tbl_weixininfo WHERE open_id = ? ORDER BY rowid LIMIT 1");
    query.bindText(openId);
    if (!query.next()) return "";
    return query.text(column).value_or("");
}

}  // namespace

std::string WeiXinInfo::openIdByBind() {
    PVADatabaseSession session;
    PVADatabaseStatement query(session.handle(),
                               "SELECT open_id FROM tbl_weixininfo WHERE bind = 1 ORDER BY rowid LIMIT 1");
    // Answers "" both when no account is bound and when the bound row's open id is NULL.
    if (!query.next()) return "";
    return query.text("open_id").value_or("");
}

// With no account bound the open id is "", and the lookup then searches for a row whose open_id is
// empty text.
std::string WeiXinInfo::accessTokenByBind() { return columnOfOpenId("access_token", openIdByBind()); }

std::string WeiXinInfo::refreshTokenByBind() { return columnOfOpenId("refresh_token", openIdByBind()); }

bool WeiXinInfo::updateBindById(const std::string& openId, int64_t bind) {
    PVADatabaseSession session;
    PVADatabaseStatement update(session.handle(), "UPDATE tbl_weixininfo SET bind = ? WHERE open_id = ?");
    update.bindInteger(bind).bindText(openId);
    // Answers true even when no row has that open id, since an update of zero rows still ends in
    // SQLITE_DONE.
    return update.run();
}

WeiXinInfo::WeiXinInfo() {
    // The table is checked on each construction; CREATE TABLE IF NOT EXISTS makes a second
    // creation do nothing.
    if (!existsItem()) createItem();
}

std::shared_ptr<WeiXinInfo> WeiXinInfo::initById(const std::string& openId) {
    auto account = std::make_shared<WeiXinInfo>();
    PVADatabaseSession session;
    PVADatabaseStatement query(session.handle(),
                               "SELECT open_id, union_id, account_id, nick_name, head_url, province, city, sex, "
                               "access_token, expires_in, refresh_token, bind FROM tbl_weixininfo "
                               "WHERE open_id = ? ORDER BY rowid LIMIT 1");
    query.bindText(openId);
    // Without a row, or without a handle, the fields keep their defaults.
    if (query.next()) {
        account->mOpenId = query.text("open_id");
        account->mUnionId = query.text("union_id");
        account->mAccountId = query.text("account_id");
        account->mNickName = query.text("nick_name");
        account->mHeadUrl = query.text("head_url");
        account->mProvince = query.text("province");
        account->mCity = query.text("city");
        account->mSex = query.text("sex");
        account->mAccessToken = query.text("access_token");
        account->mExpiresIn = query.text("expires_in");
        account->mRefreshToken = query.text("refresh_token");
        account->mBind = static_cast<int32_t>(query.integer("bind"));
    }
    return account;
}

std::shared_ptr<WeiXinInfo> WeiXinInfo::initWithDictionary(const platform::Json& tokenReply) {
    if (!tokenReply.is_object() || tokenReply.empty()) return nullptr;
    // Only the three token fields are set here; the open id comes later from loadByDictionary.
    auto account = std::make_shared<WeiXinInfo>();
    account->mAccessToken = platform::memberText(tokenReply, "access_token");
    account->mExpiresIn = platform::memberText(tokenReply, "expires_in");
    account->mRefreshToken = platform::memberText(tokenReply, "refresh_token");
    return account;
}

// Tokens, account id and bind are left untouched, so this completes a record made by
// initWithDictionary.
void WeiXinInfo::loadByDictionary(const platform::Json& userInfoReply) {
    if (!userInfoReply.is_object() || userInfoReply.empty()) return;
    mOpenId = platform::memberText(userInfoReply, "openid");
    mUnionId = platform::memberText(userInfoReply, "unionid");
    mNickName = platform::memberText(userInfoReply, "nickname");
    mHeadUrl = platform::memberText(userInfoReply, "headimgurl");
    mProvince = platform::memberText(userInfoReply, "province");
    mCity = platform::memberText(userInfoReply, "city");
    // 1 and 2 each map to a label of their own; any other value maps to the third label.
    switch (platform::memberInteger(userInfoReply, "sex")) {
        case 1:
            mSex = "男";
            break;
        case 2:
            mSex = "女";
            break;
        default:
            mSex = "未知";
    }
}

bool WeiXinInfo::existsItem() { return tableExists(kWeiXinTable); }

bool WeiXinInfo::createItem() {
    // SQLite matches table names without regard to case, so TBL_WEIXININFO is the same table as
    // tbl_weixininfo.
    return runFixed(
        "CREATE TABLE IF NOT EXISTS TBL_WEIXININFO(open_id TEXT PRIMARY KEY, union_id TEXT, account_id TEXT, "
        "nick_name TEXT, head_url TEXT, province TEXT, city TEXT, sex TEXT, access_token TEXT, expires_in TEXT, "
        "refresh_token TEXT, bind INTEGER)");
}

bool WeiXinInfo::containsProperty(const std::string& column) { return tableHasColumn(kWeiXinTable, column); }

bool WeiXinInfo::createProperty(const std::string& definition) {
    // definition is pasted after ADD, as in "union_id TEXT", so it must come from code and never
    // from a reply.
    return runFixed(std::string("ALTER TABLE ") + kWeiXinTable + " ADD " + definition);
}

bool WeiXinInfo::isHasItem() {
    if (!hasKey(mOpenId)) return false;
    PVADatabaseSession session;
    PVADatabaseStatement query(session.handle(), "SELECT open_id FROM tbl_weixininfo WHERE open_id = ? LIMIT 1");
    query.bindText(mOpenId);
    return query.next();
}

bool WeiXinInfo::saveItem() {
    if (!hasKey(mOpenId)) return false;
    PVADatabaseSession session;
    if (!session) return false;
    // isHasItem nests its session inside this one, so the check and the write hold one lock.
    if (isHasItem()) {
        PVADatabaseStatement update(session.handle(),
                                    "UPDATE tbl_weixininfo SET union_id = ?, account_id = ?, nick_name = ?, "
                                    "head_url = ?, province = ?, city = ?, sex = ?, access_token = ?, "
                                    "expires_in = ?, refresh_token = ?, bind = ? WHERE open_id = ?");
        // Eleven values in SET order, then open_id for the WHERE.
        update.bindText(mUnionId)
            .bindText(mAccountId)
            .bindText(mNickName)
            .bindText(mHeadUrl)
            .bindText(mProvince)
            .bindText(mCity)
            .bindText(mSex)
            .bindText(mAccessToken)
            .bindText(mExpiresIn)
            .bindText(mRefreshToken)
            .bindInteger(mBind)
            .bindText(mOpenId);
        return update.run();
    }
    PVADatabaseStatement insert(session.handle(),
                                "INSERT INTO tbl_weixininfo (open_id, union_id, account_id, nick_name, head_url, "
                                "province, city, sex, access_token, expires_in, refresh_token, bind) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // open_id comes first, matching the column list.
    insert.bindText(mOpenId)
        .bindText(mUnionId)
        .bindText(mAccountId)
        .bindText(mNickName)
        .bindText(mHeadUrl)
        .bindText(mProvince)
        .bindText(mCity)
        .bindText(mSex)
        .bindText(mAccessToken)
        .bindText(mExpiresIn)
        .bindText(mRefreshToken)
        .bindInteger(mBind);
    return insert.run();
}
