/*
 * Tests the encrypted database manager. It covers the seed shipped in the bundle, the seed's copy
 * into Documents on first use and its backup exclusion, the nesting of startDB/endDB pairs and
 * sessions around their lock, files that cannot be opened or turn out broken, and the integrity
 * check that runs beside the app. The RecordsFixture helpers seedPath, readFile, writeFile,
 * relaunch and rowCount are used, and raw sqlite3 calls with sqlite3_key inspect files without
 * going through the manager. Log lines are captured with Log::setSink, so the tests can count them
 * and confirm the key never appears in them.
 */
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "RecordsFixture.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Settings.h"
#include "services/records/MessageInfo.h"
#include "services/records/MessageManager.h"
#include "services/records/SqlCipher.h"
#include "services/records/UserInfo.h"
#include "services/records/VersionManager.h"
#include "services/records/WeiXinInfo.h"

namespace fs = std::filesystem;
using platform::Bundle;
using platform::MainQueue;
using platform::Paths;
using platform::Settings;

namespace {

// Column name -> declared type.
std::map<std::string, std::string> columnsOf(sqlite3* db, const std::string& table) {
    std::map<std::string, std::string> columns;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, ("PRAGMA table_info(" + table + ")").c_str(), -1, &stmt, nullptr);
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW)
        columns[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1))] =
            reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
    sqlite3_finalize(stmt);
    return columns;
}

// Returns the first column of the first row as text, or an empty string when the prepare fails,
// there is no row, or the value is NULL.
std::string firstText(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        if (auto* text = sqlite3_column_text(stmt, 0)) out = reinterpret_cast<const char*>(text);
    sqlite3_finalize(stmt);
    return out;
}

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> files;
    // Paths are full, not bare file names, which is why they compare equal to getDBPath().
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path().string());
    return files;
}

// The user is built but not saved; the auth token "token-<id>" is what later tests read back.
std::shared_ptr<UserInfo> loggedInUser(const std::string& id) {
    auto user = std::make_shared<UserInfo>();
    user->mUserId = id;
    user->mUserAuth = "token-" + id;
    user->mUserLogin = 1;
    return user;
}

}  // namespace

// Without a key, the seed's first 16 bytes are not the plain SQLite header and the first read
// fails; with the configured key, the schema, the cipher settings and an empty user table appear.
TEST_F(RecordsTest, SeedInTheBundleIsEncryptedUnderTheConfiguredKeyWithDefaultCipherSettings) {
    const std::string seed = seedPath();
    ASSERT_FALSE(seed.empty());
    EXPECT_NE(readFile(seed).substr(0, 16), std::string("SQLite format 3\0", 16));

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(seed.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // sqlite3_open_v2 succeeds without reading the file, so the wrong-format error only appears at
    // the first query.
    EXPECT_EQ(sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr), SQLITE_NOTADB);
    sqlite3_close(db);

    ASSERT_EQ(sqlite3_open_v2(seed.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const std::string key = Settings::databaseKey();
    ASSERT_EQ(sqlite3_key(db, key.data(), static_cast<int>(key.size())), SQLITE_OK);
    // Ids stay text (an id such as "0042" keeps its zeros); the balance is a real.
    EXPECT_EQ(columnsOf(db, "tbl_userinfo"), (std::map<std::string, std::string>{
                                                 {"user_id", "TEXT"},
                                                 {"user_mobile", "TEXT"},
                                                 {"user_password", "TEXT"},
                                                 {"user_name", "TEXT"},
                                                 {"user_face", "TEXT"},
                                                 {"user_auth", "TEXT"},
                                                 {"user_auto", "INTEGER"},
                                                 {"user_type", "INTEGER"},
                                                 {"user_grade", "TEXT"},
                                                 {"user_age", "INTEGER"},
                                                 {"user_gender", "TEXT"},
                                                 {"user_province", "TEXT"},
                                                 {"user_city", "TEXT"},
                                                 {"user_district", "TEXT"},
                                                 {"user_street", "TEXT"},
                                                 {"user_gold", "INTEGER"},
                                                 {"user_coin", "REAL"},
                                                 {"user_login", "INTEGER"},
                                             }));
    EXPECT_EQ(columnsOf(db, "tbl_versioninfo"),
              (std::map<std::string, std::string>{{"id", "INTEGER"}, {"version", "TEXT"}}));
    // The other two tables are made by their records when first needed.
    EXPECT_TRUE(columnsOf(db, "tbl_messageinfo").empty());
    EXPECT_TRUE(columnsOf(db, "tbl_weixininfo").empty());
    EXPECT_EQ(firstText(db, "PRAGMA kdf_iter"), "64000");
    EXPECT_EQ(firstText(db, "PRAGMA cipher_page_size"), "1024");
    EXPECT_EQ(firstText(db, "SELECT count(*) FROM tbl_userinfo"), "0");
    sqlite3_close(db);
}

// The working copy does not exist until the first record call. userAuthByLogin triggers the copy,
// after which the file matches the seed byte for byte and is excluded from backup.
TEST_F(RecordsTest, FirstLaunchCopiesTheSeedWholeAndMarksItExcludedFromBackup) {
    const std::string path = PVADatabaseManager::getDBPath();
    EXPECT_EQ(path, Paths::documentsFolder() + "/PVADatabase.db");
    ASSERT_FALSE(fs::exists(path));

    EXPECT_EQ(UserInfo::userAuthByLogin(), "");
    EXPECT_FALSE(UserInfo::isLoginByOnly());

    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(readFile(path), readFile(seedPath()));
    EXPECT_TRUE(Paths::isExcludedFromBackup(path));
    // Marking a path that does not exist still answers true.
    EXPECT_TRUE(PVADatabaseManager::addSkipBackupAttributeToItemAtURL(path + ".absent"));  // nothing to mark
    // Nothing but the working copy is left in the folder (no temporary copy).
    EXPECT_EQ(filesIn(Paths::documentsFolder()), std::vector<std::string>{path});
}

// RLIMIT_FSIZE is capped at 1024 bytes, so the copy's writes past the first kilobyte fail.
// SIGXFSZ, which the kernel sends when the limit is exceeded and which would otherwise end the
// process, is ignored, so the write returns an error instead. Both are restored before endDB.
TEST_F(RecordsTest, ACopyCutShortLeavesNoWorkingCopyAndTheNextStatementCopiesAgain) {
    const std::string path = PVADatabaseManager::getDBPath();
    // The seed has to be larger than the cap, or the copy would finish and nothing would be cut
    // short.
    ASSERT_GT(fs::file_size(seedPath()), 1024u);

    // The disk fills up after the first kilobyte of the copy.
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit full = before;
    full.rlim_cur = 1024;
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    sqlite3* handle = PVADatabaseManager::startDB();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    // endDB pairs the startDB that failed.
    PVADatabaseManager::endDB();

    EXPECT_EQ(handle, nullptr);
    EXPECT_FALSE(fs::exists(path));  // no partial database under the real name
    EXPECT_TRUE(filesIn(Paths::documentsFolder()).empty());

    // Nothing persists after the failed copy, so this save makes a complete copy of its own.
    ASSERT_TRUE(loggedInUser("5")->saveItem());
    EXPECT_EQ(UserInfo::userIdByLogin(), "5");
}

// An inner startDB that returns null, followed by its endDB, must not release the lock the outer
// startDB holds. The other thread's session must wait until the outer endDB.
TEST_F(RecordsTest, AnEndAfterAStartWithoutHandleKeepsTheOuterPairsLock) {
    Settings::overrideValue("database_key", Settings::databaseKey());
    const std::string bundle = Bundle::resourcesPath();
    ASSERT_NE(PVADatabaseManager::startDB(), nullptr);
    // The working copy vanishes and the seed is gone: the inner pair gets nothing.
    fs::remove(PVADatabaseManager::getDBPath());
    Bundle::setResourcesPathForTests(context.dataFolder() + "/empty-bundle");
    EXPECT_EQ(PVADatabaseManager::startDB(), nullptr);
    PVADatabaseManager::endDB();
    Bundle::setResourcesPathForTests(bundle);
    ASSERT_TRUE(PVADatabaseManager::prepareDB());  // so the other thread goes straight for the lock

    std::atomic<bool> waiting{false}, got{false}, outerEnded{false};
    bool gotItBeforeTheOuterEnd = false;
    std::thread other([&] {
        waiting = true;
        PVADatabaseSession session;
        gotItBeforeTheOuterEnd = !outerEnded;
        got = true;
    });
    // pumpUntil returns true once the other thread is about to open its session.
    EXPECT_TRUE(MainQueue::pumpUntil([&] { return waiting.load(); }));
    // Give the other thread every chance to get in while the outer pair still runs.
    EXPECT_FALSE(MainQueue::pumpUntil([&] { return got.load(); }, 0.2));
    // The flag is set before the release, so a session granted only after endDB reads it as true.
    outerEnded = true;
    PVADatabaseManager::endDB();
    other.join();
    EXPECT_TRUE(got);
    EXPECT_FALSE(gotItBeforeTheOuterEnd);
}

// The exclusion is cleared by hand first, so if the next launch marked the file again, the flag
// would reappear.
TEST_F(RecordsTest, SecondLaunchOpensTheWorkingCopyWithoutCopyingOrMarkingAgain) {
    ASSERT_TRUE(loggedInUser("42")->saveItem());
    const std::string path = PVADatabaseManager::getDBPath();
    ASSERT_TRUE(Paths::setExcludedFromBackup(path, false));

    relaunch();
    EXPECT_EQ(UserInfo::userIdByLogin(), "42");
    EXPECT_FALSE(Paths::isExcludedFromBackup(path));
}

// A key derived once is kept for the process: a later file with another salt,
// or under another passphrase, must still open with the key that fits it.
TEST_F(RecordsTest, FilesUnderAnotherSaltOrPassphraseOpenAfterTheSeedsKeyWasKept) {
    // The first save opens the seed's copy, so the key derived from its salt is now held for the
    // process.
    ASSERT_TRUE(loggedInUser("42")->saveItem());  // the seed's salt and key are kept now
    const std::string path = PVADatabaseManager::getDBPath();
    const std::string original = Settings::databaseKey();

    // Writes a new encrypted file (a salt of its own) holding one logged-in user.
    auto writeFileUnder = [&](const std::string& passphrase, const std::string& id) {
        relaunch();
        fs::remove(path);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_key(db, passphrase.data(), static_cast<int>(passphrase.size())), SQLITE_OK);
        const std::string sql = "CREATE TABLE tbl_userinfo (user_id TEXT, user_auth TEXT, user_login INTEGER);"
                                "INSERT INTO tbl_userinfo VALUES ('" + id + "', 'token', 1);";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    };

    writeFileUnder(original, "7");
    // An SQLCipher file begins with its 16-byte salt, so these bytes identify it.
    const std::string salt = readFile(path).substr(0, 16);
    EXPECT_NE(salt, readFile(seedPath()).substr(0, 16));
    // The manager opens the new file even though the key it kept came from the seed's salt.
    EXPECT_EQ(UserInfo::userIdByLogin(), "7");

    // The same file, same salt, under a new passphrase: the key kept for the
    // old one no longer opens it, and nothing reads as logged in.
    relaunch();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_key(db, original.data(), static_cast<int>(original.size())), SQLITE_OK);
        // sqlite3_rekey changes the passphrase but keeps the salt, as the next assertion confirms.
        ASSERT_EQ(sqlite3_rekey(db, "another-passphrase", 18), SQLITE_OK);
        sqlite3_close(db);
    }
    ASSERT_EQ(readFile(path).substr(0, 16), salt);
    std::vector<std::string> lines;
    platform::Log::setSink([&](const std::string& line) { lines.push_back(line); });
    // The kept key no longer opens the file: the call answers as if no one is logged in and writes
    // exactly one log line.
    EXPECT_EQ(UserInfo::userIdByLogin(), "");
    EXPECT_EQ(lines.size(), 1u);

    relaunch();
    // After a relaunch, with the setting pointing at the new passphrase, user 7 reads again.
    Settings::overrideValue("database_key", "another-passphrase");
    EXPECT_EQ(UserInfo::userIdByLogin(), "7");
}

TEST_F(RecordsTest, WithoutASeedEveryQueryAnswersNoRowAndTheNextStatementTriesTheCopyAgain) {
    Settings::overrideValue("database_key", Settings::databaseKey());
    const std::string bundle = Bundle::resourcesPath();
    // With the bundle folder empty there is no seed to copy.
    Bundle::setResourcesPathForTests(context.dataFolder() + "/empty-bundle");

    // startDB returns null, and the endDB after it has nothing to release.
    EXPECT_EQ(PVADatabaseManager::startDB(), nullptr);
    PVADatabaseManager::endDB();  // follows a start that took nothing: releases nothing
    EXPECT_FALSE(UserInfo::isLoginByOnly());
    EXPECT_EQ(UserInfo::userIdByLogin(), "");
    EXPECT_FALSE(loggedInUser("7")->saveItem());
    // The failed save left no working copy behind.
    EXPECT_FALSE(fs::exists(PVADatabaseManager::getDBPath()));

    Bundle::setResourcesPathForTests(bundle);
    // Once the bundle path is restored, the next statement makes the copy and the save succeeds.
    EXPECT_TRUE(loggedInUser("7")->saveItem());
    EXPECT_EQ(UserInfo::userIdByLogin(), "7");
}

// The same nesting as the startDB/endDB test, but with sessions: the inner session converts to
// false, and when the outer one is destroyed it releases the lock it took.
TEST_F(RecordsTest, AFailedSessionInsideAHeldOneReleasesNothingAndNoLockIsLeft) {
    Settings::overrideValue("database_key", Settings::databaseKey());
    const std::string bundle = Bundle::resourcesPath();
    ASSERT_TRUE(loggedInUser("1")->saveItem());
    {
        PVADatabaseSession outer;
        ASSERT_TRUE(outer);
        // The working copy vanishes and the seed is gone: the inner session gets nothing.
        fs::remove(PVADatabaseManager::getDBPath());
        Bundle::setResourcesPathForTests(context.dataFolder() + "/empty-bundle");
        {
            PVADatabaseSession inner;
            EXPECT_FALSE(inner);
        }
        Bundle::setResourcesPathForTests(bundle);
    }
    // Another thread can take the lock now: the outer session released exactly what it took.
    bool ran = false;
    // ran becomes true only if this thread's session got a handle after the outer session ended.
    std::thread([&] { ran = PVADatabaseSession().handle() != nullptr; }).join();
    EXPECT_TRUE(ran);
}

// The test parameter: name labels the instance and its printout, and make writes the working copy
// from the seed's bytes.
struct UnusableFile {
    const char* name;
    // Writes the working copy; may change the key setting.
    std::function<void(const std::string& path, const std::string& seed)> make;
};

// gtest calls PrintTo to show the parameter in failure messages.
void PrintTo(const UnusableFile& file, std::ostream* out) { *out << file.name; }

class UnusableDatabaseTest : public RecordsTest, public ::testing::WithParamInterface<UnusableFile> {};

// For every unusable file, all record calls answer as if no one were logged in, writes fail, the
// file's bytes stay the same, and exactly one log line mentions "database" without containing the
// key or "<redacted>".
TEST_P(UnusableDatabaseTest, BehavesAsIfNobodyWereLoggedInLogsOnceWithoutTheKeyAndLeavesTheFileAlone) {
    const std::string path = PVADatabaseManager::getDBPath();
    // The file is written before any record call, so the manager's first open finds it instead of
    // copying the seed.
    GetParam().make(path, readFile(seedPath()));
    const std::string before = readFile(path);
    std::vector<std::string> lines;
    platform::Log::setSink([&](const std::string& line) { lines.push_back(line); });

    EXPECT_FALSE(UserInfo::isLoginByOnly());
    EXPECT_EQ(UserInfo::userIdByLogin(), "");
    EXPECT_EQ(UserInfo::userAuthByLogin(), "");
    EXPECT_EQ(UserInfo::userAutoByLogin(), 0);
    EXPECT_FALSE(UserInfo::initById("1")->mUserId.has_value());
    EXPECT_FALSE(loggedInUser("1")->saveItem());
    EXPECT_FALSE(UserInfo::logoutByUserId("1"));
    MessageInfo message;
    message.mMsgId = "m1";
    message.mTitle = "t";
    EXPECT_FALSE(message.saveItem());
    EXPECT_TRUE(MessageManager::fetchMessagesForRange({0, 20}).empty());
    EXPECT_EQ(WeiXinInfo::openIdByBind(), "");
    EXPECT_FALSE(VersionManager::sharedInstance()->updateVersion());
    // The sink captures lines by reference, so it is removed before lines goes out of scope.
    platform::Log::setSink(nullptr);

    EXPECT_EQ(readFile(path), before);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("database"), std::string::npos);
    EXPECT_EQ(lines[0].find("<redacted>"), std::string::npos);  // the key never went into the line
    EXPECT_EQ(lines[0].find(Settings::databaseKey()), std::string::npos);
}

// The cases are a file of 4096 copies of one byte, the seed cut to 700 bytes, the whole seed read
// under a changed key setting, and an unencrypted SQLite file. The last lambda names each instance
// after its name field.
INSTANTIATE_TEST_SUITE_P(
    Files, UnusableDatabaseTest,
    ::testing::Values(
        UnusableFile{"Garbage", [](const std::string& path,
                                   const std::string&) { RecordsTest::writeFile(path, std::string(4096, '\x5a')); }},
        UnusableFile{"Truncated", [](const std::string& path,
                                     const std::string& seed) { RecordsTest::writeFile(path, seed.substr(0, 700)); }},
        UnusableFile{"SeedUnderAnotherKey",
                     [](const std::string& path, const std::string& seed) {
                         RecordsTest::writeFile(path, seed);
                         Settings::overrideValue("database_key", "some-other-database-key");
                     }},
        UnusableFile{"PlainSqlite",
                     [](const std::string& path, const std::string&) {
                         sqlite3* db = nullptr;
                         sqlite3_open(path.c_str(), &db);
                         sqlite3_exec(db,
                                      "CREATE TABLE tbl_userinfo(user_id TEXT, user_login INTEGER);"
                                      "INSERT INTO tbl_userinfo VALUES('9', 1);",
                                      nullptr, nullptr, nullptr);
                         sqlite3_close(db);
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// The working copy's files in the Documents folder whose names start so.
std::vector<std::string> filesStartingWith(const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& file : filesIn(Paths::documentsFolder()))
        if (fs::path(file).filename().string().rfind(prefix, 0) == 0) found.push_back(file);
    return found;
}

// Overwrites part of the page that holds the user table's primary-key index,
// as a failing disk would: the table itself still reads.
void damageUserIdIndex(const std::string& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const std::string key = Settings::databaseKey();
    ASSERT_EQ(sqlite3_key(db, key.data(), static_cast<int>(key.size())), SQLITE_OK);
    const long page = std::stol(firstText(db,
        "SELECT rootpage FROM sqlite_master WHERE type = 'index' AND tbl_name = 'tbl_userinfo'"));
    const long size = std::stol(firstText(db, "PRAGMA cipher_page_size"));
    sqlite3_close(db);
    ASSERT_GT(page, 1);
    std::string bytes = RecordsTest::readFile(path);
    ASSERT_GE(bytes.size(), static_cast<size_t>(page * size));
    for (long i = 100; i < 200; ++i) bytes[static_cast<size_t>((page - 1) * size + i)] ^= 0x5a;
    RecordsTest::writeFile(path, bytes);
}

// fault is both the word in the name of the file set aside and a word the log line must contain.
struct BrokenFile {
    const char* name;
    const char* fault;  // the word the file is set aside under
    std::function<void(const std::string& path)> make;
};

void PrintTo(const BrokenFile& file, std::ostream* out) { *out << file.name; }

class BrokenDatabaseTest : public RecordsTest, public ::testing::WithParamInterface<BrokenFile> {};

}  // namespace

// A file that opens but cannot serve is kept aside under a dated name, the
// seed takes its place once, the log says so once, and the user can log in
// and out again.
TEST_P(BrokenDatabaseTest, IsKeptAsideAndTheSeedTakesItsPlace) {
    const std::string path = PVADatabaseManager::getDBPath();
    ASSERT_TRUE(loggedInUser("77")->saveItem());
    // After the relaunch, the next call opens the damaged file afresh rather than reusing an open
    // handle.
    relaunch();
    GetParam().make(path);
    const std::string broken = readFile(path);
    std::vector<std::string> lines;
    platform::Log::setSink([&](const std::string& line) { lines.push_back(line); });

    // The open finds an empty file at once; the quick check, which reads every
    // page, runs beside the app and gives its verdict a moment later.
    UserInfo::isLoginByOnly();
    // Until the check has finished, the set-aside and the copy of the seed may not have happened
    // yet.
    PVADatabaseManager::waitForIntegrityCheck();
    EXPECT_FALSE(UserInfo::isLoginByOnly()) << "no ghost of the old login";
    EXPECT_EQ(UserInfo::userIdByLogin(), "");
    EXPECT_EQ(readFile(path), readFile(seedPath()));
    // Exactly one set-aside file must carry this fault's prefix.
    const auto aside = filesStartingWith(std::string("PVADatabase.db.") + GetParam().fault + "-");
    ASSERT_EQ(aside.size(), 1u);
    const std::string kept = aside[0];
    EXPECT_EQ(readFile(kept), broken) << "kept as it was, for whoever needs it";

    // The user logs in again, and out.
    ASSERT_TRUE(loggedInUser("78")->saveItem());
    EXPECT_EQ(UserInfo::initById("78")->mUserAuth, "token-78");
    EXPECT_TRUE(UserInfo::logoutByUserId("78"));
    EXPECT_FALSE(UserInfo::isLoginByOnly());
    relaunch();
    EXPECT_FALSE(UserInfo::isLoginByOnly());
    platform::Log::setSink(nullptr);

    // Only one log line covers the whole breakdown; it names the fault and the set-aside file.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(GetParam().fault), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(fs::path(kept).filename().string()), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find(Settings::databaseKey()), std::string::npos);
    // The dated name: PVADatabase.db.<fault>-YYYYMMDD-HHMMSS.
    const std::string date = fs::path(kept).filename().string().substr(std::string("PVADatabase.db.").size() +
                                                                      std::string(GetParam().fault).size() + 1);
    EXPECT_EQ(date.size(), 15u) << date;
}

// A damaged index is set aside as "damaged" and a zero-byte file as "empty".
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenDatabaseTest,
    ::testing::Values(BrokenFile{"DamagedIndex", "damaged", damageUserIdIndex},
                      BrokenFile{"ZeroBytes", "empty",
                                 [](const std::string& path) { RecordsTest::writeFile(path, ""); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The check reads a sound file beside the app and moves nothing.
TEST_F(RecordsTest, ASoundFileIsNeitherCheckedAwayNorCopiedOver) {
    ASSERT_TRUE(loggedInUser("42")->saveItem());
    {
        MessageInfo creates;  // the message table
        PVADatabaseSession session;
        // The 2000 rows go in one transaction, so the file spans many pages for the check to read.
        ASSERT_EQ(sqlite3_exec(session.handle(), "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
        for (int i = 0; i < 2000; ++i) {
            // Four values per row match the message table's columns as created by the record.
            PVADatabaseStatement insert(session.handle(), "INSERT INTO tbl_messageinfo VALUES (?, ?, ?, ?)");
            insert.bindText("m" + std::to_string(i)).bindText("title").bindText(std::string(100, 'c')).bindText("t");
            ASSERT_TRUE(insert.run());
        }
        ASSERT_EQ(sqlite3_exec(session.handle(), "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    relaunch();
    EXPECT_EQ(UserInfo::userIdByLogin(), "42");
    PVADatabaseManager::waitForIntegrityCheck();
    // The login is still there after the check, and the Documents folder holds only the working
    // copy.
    EXPECT_EQ(UserInfo::userIdByLogin(), "42");
    EXPECT_EQ(rowCount("tbl_messageinfo"), 2000);
    EXPECT_EQ(filesIn(Paths::documentsFolder()), std::vector<std::string>{PVADatabaseManager::getDBPath()});
}

// The check reads the file on a connection of its own; a write made meanwhile
// waits for that read to end instead of failing on its lock.
TEST_F(RecordsTest, AWriteWaitsForAnotherReaderOfTheFile) {
    ASSERT_TRUE(loggedInUser("42")->saveItem());
    // The check is awaited first, so its own connection does not affect the timing below.
    PVADatabaseManager::waitForIntegrityCheck();
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(PVADatabaseManager::getDBPath().c_str(), &reader, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    const std::string key = Settings::databaseKey();
    ASSERT_EQ(sqlite3_key(reader, key.data(), static_cast<int>(key.size())), SQLITE_OK);
    // The reader keeps a read transaction open until the other thread commits it 150 ms later.
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM tbl_userinfo;", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread finish([reader] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));  // the other reader's own pace
        sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(UserInfo::updateAutoLoginById("42", 1));
    // The update taking at least 0.1 s shows that it waited for the reader instead of failing at
    // once.
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.1);
    finish.join();
    sqlite3_close(reader);
    EXPECT_EQ(UserInfo::userAutoByLogin(), 1);
}

// Each round saves a login, relaunches, empties the file and reads once so the empty file is set
// aside, then relaunches again. Two distinct set-aside files must remain even though both rounds
// run within moments of each other.
TEST_F(RecordsTest, TwoBreakdownsInOneSecondKeepBothFiles) {
    const std::string path = PVADatabaseManager::getDBPath();
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(loggedInUser("7")->saveItem());
        relaunch();
        writeFile(path, "");
        EXPECT_FALSE(UserInfo::isLoginByOnly());
        relaunch();
    }
    EXPECT_EQ(filesStartingWith("PVADatabase.db.empty-").size(), 2u);
}
