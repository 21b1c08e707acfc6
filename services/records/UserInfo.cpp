/*
 * Stores and queries UserInfo records in tbl_userinfo. Each static query opens its own
 * PVADatabaseSession and one or two PVADatabaseStatements, and every value goes in as a bound
 * parameter; only this file's fixed column lists are spliced into SQL text. The current user is
 * the row with the lowest rowid whose user_login is 1. That user's token is cached in gTokenCache,
 * and the cache is used only while the manager's write generation is unchanged and no transaction
 * is open. Login replies become records through initByDictionary, while loginIdOf and loginTokenOf
 * check what of a reply can serve as a login.
 */
#include "services/records/UserInfo.h"

#include "services/records/PVADatabaseManager.h"
#include "services/records/PVADatabaseSession.h"
#include "services/records/PVADatabaseStatement.h"
#include "services/records/SqlCipher.h"

namespace {

constexpr const char* kSelectColumns =
    "SELECT user_id, user_mobile, user_password, user_name, user_face, user_auth, user_auto, user_type, "
    "user_grade, user_age, user_gender, user_province, user_city, user_district, user_street, user_gold, "
    "user_coin, user_login FROM tbl_userinfo";

// The first row with that id, in table order.
std::string firstRowById(const char* columns) {
    // columns is pasted into the SQL, so it must be one of this file's literal names. ORDER BY
    // rowid picks the oldest row when an id is stored twice.
    return std::string("SELECT ") + columns + " FROM tbl_userinfo WHERE user_id = ? ORDER BY rowid LIMIT 1";
}

void load(UserInfo& user, const PVADatabaseStatement& row) {
    user.mUserId = row.text("user_id");
    user.mUserMobile = row.text("user_mobile");
    user.mUserPassword = row.text("user_password");
    user.mUserName = row.text("user_name");
    user.mUserFace = row.text("user_face");
    user.mUserAuth = row.text("user_auth");
    // NULL or missing numeric columns read as 0, and every number is then narrowed to 32 bits.
    user.mUserAuto = static_cast<int32_t>(row.integer("user_auto"));
    user.mUserType = static_cast<int32_t>(row.integer("user_type"));
    user.mUserGrade = row.text("user_grade");
    user.mUserAge = static_cast<int32_t>(row.integer("user_age"));
    user.mUserGender = row.text("user_gender");
    user.mUserProvince = row.text("user_province");
    user.mUserCity = row.text("user_city");
    user.mUserDistrict = row.text("user_district");
    user.mUserStreet = row.text("user_street");
    user.mUserGold = static_cast<int32_t>(row.integer("user_gold"));
    user.mUserCoin = row.real("user_coin");
    user.mUserLogin = static_cast<int32_t>(row.integer("user_login"));
}

// The seventeen columns after user_id, in field order.
void bindFieldsAfterId(PVADatabaseStatement& statement, const UserInfo& user) {
    // The order must match the placeholders: the update binds user_id after these values, the
    // insert before them.
    statement.bindText(user.mUserMobile)
        .bindText(user.mUserPassword)
        .bindText(user.mUserName)
        .bindText(user.mUserFace)
        .bindText(user.mUserAuth)
        .bindInteger(user.mUserAuto)
        .bindInteger(user.mUserType)
        .bindText(user.mUserGrade)
        .bindInteger(user.mUserAge)
        .bindText(user.mUserGender)
        .bindText(user.mUserProvince)
        .bindText(user.mUserCity)
        .bindText(user.mUserDistrict)
        .bindText(user.mUserStreet)
        .bindInteger(user.mUserGold)
        .bindReal(user.mUserCoin)
        .bindInteger(user.mUserLogin);
}

}  // namespace

// The token becomes empty text, not NULL. run answers true even when no row has that id, since an
// update of zero rows still ends in SQLITE_DONE.
bool UserInfo::logoutByUserId(const std::string& userId) {
    PVADatabaseSession session;
    PVADatabaseStatement update(session.handle(),
                                "UPDATE tbl_userinfo SET user_login = 0, user_auth = '' WHERE user_id = ?");
    update.bindText(userId);
    return update.run();
}

bool UserInfo::isLoginByUserId(const std::string& userId) {
    PVADatabaseSession session;
    PVADatabaseStatement query(session.handle(), firstRowById("user_login"));
    query.bindText(userId);
    // Only a stored 1 counts: a 2, or a NULL read as 0, is not logged in.
    return query.next() && query.integer("user_login") == 1;
}

bool UserInfo::isLoginByOnly() {
    PVADatabaseSession session;
    PVADatabaseStatement query(session.handle(), "SELECT 1 FROM tbl_userinfo WHERE user_login = 1 LIMIT 1");
    return query.next();
}

std::string UserInfo::userIdByLogin() {
    PVADatabaseSession session;
    PVADatabaseStatement query(session.handle(),
                               "SELECT user_id FROM tbl_userinfo WHERE user_login = 1 ORDER BY rowid LIMIT 1");
    // Answers "" both when nobody is logged in and when the first logged-in row has a NULL id.
    if (!query.next()) return "";
    return query.text("user_id").value_or("");
}

namespace {

// The token every request signs with, kept once read: reading it means two
// statements through the cipher. Guarded by the database lock; stale as soon
// as any write commits or rolls back.
struct TokenCache {
    bool valid = false;
    uint64_t generation = 0;
    std::string token;
};
// One cache serves the whole process, and it is read and written only while a session holds the
// lock.
TokenCache gTokenCache;

std::string readAuthByLogin(sqlite3* db) {
    PVADatabaseStatement current(db, "SELECT user_id FROM tbl_userinfo WHERE user_login = 1 ORDER BY rowid LIMIT 1");
    // With nobody logged in the id is "", and the second query then looks for a row whose id is
    // empty text.
    const std::string userId = current.next() ? current.text("user_id").value_or("") : "";
    PVADatabaseStatement query(db, firstRowById("user_auth"));
    query.bindText(userId);
    if (!query.next()) return "";
    return query.text("user_auth").value_or("");
}

}  // namespace

std::string UserInfo::userAuthByLogin() {
    PVADatabaseSession session;
    // Without a handle no lock is held, so the cache must not be touched.
    if (!session) return "";
    // Inside an open transaction its own uncommitted writes count, and a
    // rollback may still undo them: read the rows themselves then.
    if (!sqlite3_get_autocommit(session.handle())) return readAuthByLogin(session.handle());
    const uint64_t generation = PVADatabaseManager::writeGeneration();
    // Example: a token is cached at generation 7, then a logout commits and the generation moves
    // on, so the next call reads the rows again rather than answering the old token.
    if (gTokenCache.valid && gTokenCache.generation == generation) return gTokenCache.token;
    std::string token = readAuthByLogin(session.handle());
    // The entry is stamped while this session still holds the lock, so no write can commit between
    // the read and the stamp.
    gTokenCache = {true, PVADatabaseManager::writeGeneration(), token};
    return token;
}

int64_t UserInfo::userAutoByLogin() {
    // The id is looked up in a session of its own, which closes before the one below opens.
    const std::string userId = userIdByLogin();
    // 0 answers both "nobody is logged in" and "no row has that id".
    if (userId.empty()) return 0;
    PVADatabaseSession session;
    PVADatabaseStatement query(session.handle(), firstRowById("user_auto"));
    query.bindText(userId);
    return query.next() ? query.integer("user_auto") : 0;
}

bool UserInfo::updateFaceById(const std::string& userId, const std::string& face) {
    // The check comes before any session opens, so an empty face costs no database work.
    if (face.empty()) return false;
    PVADatabaseSession session;
    PVADatabaseStatement update(session.handle(), "UPDATE tbl_userinfo SET user_face = ? WHERE user_id = ?");
    update.bindText(face).bindText(userId);
    return update.run();
}

bool UserInfo::updateAutoLoginById(const std::string& userId, int64_t autoLogin) {
    PVADatabaseSession session;
    PVADatabaseStatement update(session.handle(), "UPDATE tbl_userinfo SET user_auto = ? WHERE user_id = ?");
    update.bindInteger(autoLogin).bindText(userId);
    return update.run();
}

std::shared_ptr<UserInfo> UserInfo::initById(const std::string& userId) {
    // The record is made before the query, so a missing row or a missing handle still yields a
    // record, never null.
    auto user = std::make_shared<UserInfo>();
    PVADatabaseSession session;
    PVADatabaseStatement query(session.handle(),
                               std::string(kSelectColumns) + " WHERE user_id = ? ORDER BY rowid LIMIT 1");
    query.bindText(userId);
    if (query.next()) load(*user, query);
    return user;
}

std::shared_ptr<UserInfo> UserInfo::initByDictionary(const platform::Json& reply) {
    // Arrays, scalars and empty objects all give no record.
    if (!reply.is_object() || reply.empty()) return nullptr;
    static const platform::Json kNothing = platform::Json::object();
    const platform::Json* found = platform::member(reply, "Result");
    // A reply without "Result" is read as an empty object, so a record is still made.
    const platform::Json& result = found ? *found : kNothing;

    auto user = std::make_shared<UserInfo>();
    user->mUserId = platform::memberText(result, "Id");
    user->mUserMobile = platform::memberText(result, "Phone");
    user->mUserPassword = platform::memberText(result, "Password");
    user->mUserName = platform::memberText(result, "Name");
    // Empty text rather than no value, so saveItem stores '' instead of NULL.
    user->mUserFace = std::string();
    user->mUserAuth = platform::memberText(result, "LoginToken");
    // A login reply marks the user as logged in, with automatic login on.
    user->mUserAuto = 1;
    user->mUserType = static_cast<int32_t>(platform::memberInteger(result, "Level"));
    user->mUserGrade = platform::memberText(result, "Grade");
    user->mUserAge = static_cast<int32_t>(platform::memberInteger(result, "Age"));
    user->mUserGender = platform::memberText(result, "Gender");
    user->mUserProvince = platform::memberText(result, "Province");
    user->mUserCity = platform::memberText(result, "City");
    user->mUserDistrict = platform::memberText(result, "District");
    user->mUserStreet = platform::memberText(result, "Street");
    user->mUserGold = static_cast<int32_t>(platform::memberInteger(result, "Gold"));
    user->mUserCoin = platform::memberDouble(result, "Integral");
    user->mUserLogin = 1;
    return user;
}

std::optional<std::string> UserInfo::loginIdOf(const platform::Json& result) {
    const platform::Json* id = platform::member(result, "Id");
    // Floats, booleans and null are refused; a whole number such as 12345 becomes "12345".
    if (!id || !(id->is_string() || id->is_number_integer())) return std::nullopt;
    std::string text = platform::textValue(*id);
    if (text.empty()) return std::nullopt;
    return text;
}

std::optional<std::string> UserInfo::loginTokenOf(const platform::Json& result) {
    auto token = platform::memberString(result, "LoginToken");
    // The size is counted in bytes: 4096 passes, 4097 does not.
    if (!token || token->empty() || token->size() > kMaxLoginTokenBytes) return std::nullopt;
    // C0 controls and DEL, and the C1 controls (U+0080 to U+009F, "\xC2\x80" to "\xC2\x9F").
    for (size_t i = 0; i < token->size(); ++i) {
        auto c = static_cast<unsigned char>((*token)[i]);
        if (c < 0x20 || c == 0x7F) return std::nullopt;
        // Example: "\xC2\x85" is refused, while "\xC2\xA0" passes because 0xA0 is above 0x9F.
        // Other multibyte characters pass.
        if (c == 0xC2 && i + 1 < token->size() && static_cast<unsigned char>((*token)[i + 1]) <= 0x9F)
            return std::nullopt;
    }
    return token;
}

bool UserInfo::isHasItem() {
    if (!hasKey(mUserId)) return false;
    PVADatabaseSession session;
    // This opens its own session; when called inside saveItem it nests on the lock already held.
    PVADatabaseStatement query(session.handle(), firstRowById("user_id"));
    query.bindText(mUserId);
    return query.next();
}

bool UserInfo::saveItem() {
    // A row without its key could never be found, updated or logged out again.
    if (!hasKey(mUserId)) return false;
    // The existence check and the write are one locked unit.
    PVADatabaseSession session;
    // Without a handle both branches would fail anyway; answering here skips the existence query.
    if (!session) return false;
    // isHasItem opens a nested session on this thread, so no other thread can insert the same id
    // between the check and the write.
    if (isHasItem()) {
        PVADatabaseStatement update(
            session.handle(),
            "UPDATE tbl_userinfo SET user_mobile = ?, user_password = ?, user_name = ?, user_face = ?, "
            "user_auth = ?, user_auto = ?, user_type = ?, user_grade = ?, user_age = ?, user_gender = ?, "
            "user_province = ?, user_city = ?, user_district = ?, user_street = ?, user_gold = ?, user_coin = ?, "
            "user_login = ? WHERE user_id = ?");
        bindFieldsAfterId(update, *this);
        // user_id fills the WHERE placeholder, the eighteenth.
        update.bindText(mUserId);
        return update.run();
    }
    PVADatabaseStatement insert(
        session.handle(),
        "INSERT INTO tbl_userinfo (user_id, user_mobile, user_password, user_name, user_face, user_auth, "
        "user_auto, user_type, user_grade, user_age, user_gender, user_province, user_city, user_district, "
        "user_street, user_gold, user_coin, user_login) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // user_id comes first, matching the column list.
    insert.bindText(mUserId);
    bindFieldsAfterId(insert, *this);
    return insert.run();
}
