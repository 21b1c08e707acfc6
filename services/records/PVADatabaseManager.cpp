#include "services/records/PVADatabaseManager.h"

#include <fcntl.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "services/records/SqlCipher.h"

namespace {

struct Shared {
    std::mutex guard;  // creation and reset of the manager
    std::unique_ptr<PVADatabaseManager> owner;
    std::atomic<PVADatabaseManager*> manager{nullptr};
};
Shared& shared_state() {
    static Shared s;
    return s;
}

// Bumped by the handle's commit and rollback hooks (which run under the lock)
// and on every open and reset.
std::atomic<uint64_t> gWriteGeneration{1};

int noteCommit(void*) {
    gWriteGeneration.fetch_add(1, std::memory_order_relaxed);
    return 0;  // let the commit go ahead
}

void noteRollback(void*) { gWriteGeneration.fetch_add(1, std::memory_order_relaxed); }

// One entry per startDB of this thread not yet ended: whether it took the lock.
// endDB pops its own pair's entry, so an end that follows a start which got no
// handle releases nothing, even while an outer pair holds the lock.
thread_local std::vector<bool> tOpenPairs;

bool fileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Writes the seed's bytes into an open descriptor and flushes them to disk.
bool copyInto(const std::string& from, int toFd) {
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    std::vector<char> buf(64 * 1024);
    bool ok = true;
    for (;;) {
        ssize_t n = read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < n;) {
            ssize_t w = write(toFd, buf.data() + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0)
                ok = false;
            else
                done += w;
        }
        if (!ok) break;
    }
    close(in);
    return ok && fsync(toFd) == 0;
}

// Turning the passphrase into the page key takes the cipher's whole key
// derivation (tens of thousands of PBKDF2 rounds), paid again on every open of
// a file. The key derived for a passphrase and a file's salt is kept for the
// process and handed to SQLCipher as a raw key, which it uses as it stands.
class DerivedKeys {
public:
    static constexpr size_t kSaltBytes = 16;
    static constexpr int kKeyBytes = 32;
    using Salt = std::array<unsigned char, kSaltBytes>;

    // The raw-key text ("x'...'") for the passphrase and salt, derived as the
    // library's defaults derive it; nullopt when the defaults cannot be read.
    std::optional<std::string> rawKey(const std::string& passphrase, const Salt& salt) {
        std::lock_guard lock(m_);
        std::string id = passphrase;
        id.append(reinterpret_cast<const char*>(salt.data()), salt.size());
        if (auto it = keys_.find(id); it != keys_.end()) return it->second;
        if (!defaults_) defaults_ = readDefaults();
        if (!defaults_->md || defaults_->iterations <= 0) return std::nullopt;
        std::array<unsigned char, kKeyBytes> key{};
        if (PKCS5_PBKDF2_HMAC(passphrase.data(), static_cast<int>(passphrase.size()), salt.data(),
                              static_cast<int>(salt.size()), defaults_->iterations, defaults_->md, kKeyBytes,
                              key.data()) != 1)
            return std::nullopt;
        static constexpr char kHex[] = "0123456789abcdef";
        std::string text = "x'";
        for (unsigned char b : key) {
            text += kHex[b >> 4];
            text += kHex[b & 15];
        }
        text += '\'';
        OPENSSL_cleanse(key.data(), key.size());
        return text;
    }

    // Kept only once the key has opened a file: a key that failed is derived anew.
    void keep(const std::string& passphrase, const Salt& salt, const std::string& rawKey) {
        std::lock_guard lock(m_);
        std::string id = passphrase;
        id.append(reinterpret_cast<const char*>(salt.data()), salt.size());
        keys_[id] = rawKey;
    }

private:
    struct Defaults {
        int iterations = 0;
        const EVP_MD* md = nullptr;
    };

    // The library's own defaults, read on a scratch in-memory handle: 3.x
    // derives with HMAC-SHA1 and answers no algorithm; 4.x names it.
    static Defaults readDefaults() {
        Defaults d;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(db);
            return d;
        }
        auto text = [db](const char* sql) {
            std::string value;
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
                if (const unsigned char* v = sqlite3_column_text(stmt, 0)) value = reinterpret_cast<const char*>(v);
            sqlite3_finalize(stmt);
            return value;
        };
        const std::string iterations = text("PRAGMA cipher_default_kdf_iter");
        const std::string algorithm = text("PRAGMA cipher_default_kdf_algorithm");
        sqlite3_close_v2(db);
        d.iterations = std::atoi(iterations.c_str());
        if (algorithm.empty() || algorithm == "PBKDF2_HMAC_SHA1")
            d.md = EVP_sha1();
        else if (algorithm == "PBKDF2_HMAC_SHA256")
            d.md = EVP_sha256();
        else if (algorithm == "PBKDF2_HMAC_SHA512")
            d.md = EVP_sha512();
        return d;
    }

    std::mutex m_;
    std::optional<Defaults> defaults_;
    std::map<std::string, std::string> keys_;
};

DerivedKeys& derivedKeys() {
    static auto* keys = new DerivedKeys;  // outlives every handle
    return *keys;
}

// A file's salt: its first bytes. nullopt when it is shorter.
std::optional<DerivedKeys::Salt> fileSalt(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    DerivedKeys::Salt salt{};
    ssize_t n;
    do n = pread(fd, salt.data(), salt.size(), 0);
    while (n < 0 && errno == EINTR);
    close(fd);
    if (n != static_cast<ssize_t>(salt.size())) return std::nullopt;
    return salt;
}

// Opens and keys the file and reads it once; the key is only tried on the
// first read, so a wrong key or a damaged file shows here.
int openKeyed(const std::string& path, const std::string& key, sqlite3** out) {
    sqlite3* db = nullptr;
    // Never create: a missing working copy must not become an empty, unencrypted file.
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_key(db, key.data(), static_cast<int>(key.size()));
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    // Every page read from the file is decrypted and checked, so pages are
    // kept decrypted in a cache of 8 MB (2 MB by default): a long message list
    // stays in it, and a page deep in the list costs what the first one does.
    if (rc == SQLITE_OK) sqlite3_exec(db, "PRAGMA cache_size = -8192", nullptr, nullptr, nullptr);
    *out = db;
    return rc;
}

// A handle on the working copy and the key text that opened it.
struct Opened {
    sqlite3* db = nullptr;
    std::string key;
};

// Opens and keys the working copy: the kept derived key first, the
// passphrase itself when there is none or it does not open the file, so
// failures read as they always have. No handle, logged, when neither opens it.
Opened openWorkingCopy(const std::string& path) {
    const std::string passphrase = platform::Settings::databaseKey();
    sqlite3* db = nullptr;
    int rc = SQLITE_ERROR;
    const auto salt = fileSalt(path);
    const auto raw = salt ? derivedKeys().rawKey(passphrase, *salt) : std::nullopt;
    if (raw) {
        rc = openKeyed(path, *raw, &db);
        if (rc == SQLITE_OK) {
            derivedKeys().keep(passphrase, *salt, *raw);
            return {db, *raw};
        }
        sqlite3_close_v2(std::exchange(db, nullptr));
    }
    rc = openKeyed(path, passphrase, &db);
    if (rc != SQLITE_OK) {
        platform::logLine("database: cannot open {}: {}", path, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        return {};
    }
    return {db, passphrase};
}

// "empty" when the file holds no table at all (a file of 0 bytes opens as
// one): nothing in it to lose, and every login would fail on it.
std::optional<std::string> emptiness(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    bool empty = false;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        empty = sqlite3_column_int64(stmt, 0) == 0;
    sqlite3_finalize(stmt);
    if (empty) return "empty";
    return std::nullopt;
}

// "damaged" when SQLite's quick check finds a fault in the file's pages;
// nullopt for a sound file, and when the check could not run to its end (no
// memory, a busy or unreadable disk, interrupted): only a fault seen in the
// file condemns it.
std::optional<std::string> damage(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    bool sound = false;
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        sound = text && std::string_view(reinterpret_cast<const char*>(text)) == "ok";
    }
    sqlite3_finalize(stmt);
    const int primary = rc & 0xFF;
    if ((rc == SQLITE_ROW && !sound) || primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) return "damaged";
    return std::nullopt;
}

// Moves the file to a dated name in the same folder, never over another file;
// the name it took, or nullopt when it could not be moved. (A journal beside
// it was already played back or dropped by SQLite when the file was opened.)
std::optional<std::string> setAside(const std::string& path, const std::string& fault) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + "." + fault + "-" + stamp;
    for (int n = 1; n < 100; ++n) {
        const std::string aside = n == 1 ? base : base + "-" + std::to_string(n);
        if (link(path.c_str(), aside.c_str()) != 0) {
            if (errno == EEXIST) continue;
            return std::nullopt;
        }
        if (unlink(path.c_str()) != 0) {
            unlink(aside.c_str());
            return std::nullopt;
        }
        return aside.substr(aside.rfind('/') + 1);
    }
    return std::nullopt;
}

// Keeps a file at fault aside, logs it once, and opens a fresh copy of the
// seed in its place. A file that cannot be moved is opened again as it is.
Opened replaceWithSeed(const std::string& path, const std::string& fault) {
    if (auto aside = setAside(path, fault)) {
        platform::logLine("database: {} is {}; kept as {} and replaced by a fresh copy of the seed",
                          PVADatabaseManager::kFileName, fault, *aside);
        return PVADatabaseManager::prepareDB() ? openWorkingCopy(path) : Opened{};
    }
    platform::logLine("database: {} is {} and could not be moved aside", PVADatabaseManager::kFileName, fault);
    return openWorkingCopy(path);
}

// A write waits this long for the integrity check's read to end, instead of
// failing at once on the lock it holds.
constexpr int kBusyMilliseconds = 5000;

}  // namespace

PVADatabaseManager::PVADatabaseManager() { initDataBase(); }

PVADatabaseManager::~PVADatabaseManager() {
    stopIntegrityCheck();
    if (mDB) sqlite3_close_v2(mDB);
}

// Interrupts the check and waits for its thread.
void PVADatabaseManager::stopIntegrityCheck() {
    mStopping = true;
    {
        std::lock_guard lock(mCheckMutex);
        if (mCheckDB) sqlite3_interrupt(mCheckDB);
    }
    if (mChecker.joinable()) mChecker.join();
}

// The crypto library tears itself down at exit, before the manager (made
// earlier) is destroyed; a check still reading then would crash in it. This
// handler, registered after the first open set the library up, runs first.
void PVADatabaseManager::stopIntegrityCheckAtExit() {
    auto& s = shared_state();
    std::lock_guard guard(s.guard);
    if (s.owner) s.owner->stopIntegrityCheck();
}

// A file that opens can still be useless. One without tables fails every
// login: that is seen at once. A damaged page makes lookups fail while a scan
// still finds a logged-in row (a user who can neither be read nor logged
// out): SQLite's quick check finds it, but it reads every page, longer than
// the rest of a launch takes with a few thousand messages stored, so it runs
// beside the app on a connection of its own. Either way the file is kept
// aside for whoever needs it and the seed takes its place.
void PVADatabaseManager::initDataBase() {
    std::lock_guard lock(mLock);
    const std::string path = getDBPath();
    Opened opened = openWorkingCopy(path);
    if (!opened.db) return;  // no handle for the rest of the run; the file stays as it is
    if (auto fault = emptiness(opened.db)) {
        sqlite3_close_v2(opened.db);
        opened = replaceWithSeed(path, *fault);
        if (!opened.db) return;
    }
    adopt(opened.db);
    mChecking = true;
    static std::once_flag atExit;
    std::call_once(atExit, [] { std::atexit(stopIntegrityCheckAtExit); });
    mChecker = std::thread([this, path, key = std::move(opened.key)] { checkIntegrity(path, key); });
}

void PVADatabaseManager::adopt(sqlite3* db) {
    mDB = db;
    sqlite3_busy_timeout(mDB, kBusyMilliseconds);
    sqlite3_commit_hook(mDB, noteCommit, nullptr);
    sqlite3_rollback_hook(mDB, noteRollback, nullptr);
    gWriteGeneration.fetch_add(1, std::memory_order_relaxed);
    addMissingIndexes();
}

void PVADatabaseManager::checkIntegrity(const std::string& path, const std::string& key) {
    std::optional<std::string> fault;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_key(db, key.data(), static_cast<int>(key.size())) == SQLITE_OK) {
        sqlite3_busy_timeout(db, kBusyMilliseconds);
        {
            std::lock_guard lock(mCheckMutex);
            mCheckDB = db;
        }
        if (!mStopping) fault = damage(db);
        std::lock_guard lock(mCheckMutex);
        mCheckDB = nullptr;
    }
    sqlite3_close_v2(db);
    if (fault && !mStopping) {
        // Under the lock no statement is running on the handle.
        std::lock_guard lock(mLock);
        if (!mStopping) {
            sqlite3_close_v2(std::exchange(mDB, nullptr));
            gWriteGeneration.fetch_add(1, std::memory_order_relaxed);
            Opened opened = replaceWithSeed(path, *fault);
            if (opened.db) adopt(opened.db);
        }
    }
    {
        std::lock_guard lock(mCheckMutex);
        mChecking = false;
    }
    mChecked.notify_all();
}

void PVADatabaseManager::waitForIntegrityCheck() {
    PVADatabaseManager* m = shared_state().manager.load(std::memory_order_acquire);
    if (!m) return;
    std::unique_lock lock(m->mCheckMutex);
    m->mChecked.wait(lock, [m] { return !m->mChecking; });
}

// Indexes added after files were first written: created on open when their
// table is there, so an older file gains them and reads the same.
void PVADatabaseManager::addMissingIndexes() {
    sqlite3_stmt* stmt = nullptr;
    bool hasMessages = false;
    if (sqlite3_prepare_v2(mDB, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'tbl_messageinfo' COLLATE NOCASE",
                           -1, &stmt, nullptr) == SQLITE_OK)
        hasMessages = sqlite3_step(stmt) == SQLITE_ROW;
    sqlite3_finalize(stmt);
    if (hasMessages) sqlite3_exec(mDB, kMessageTimeIndex, nullptr, nullptr, nullptr);
}

PVADatabaseManager* PVADatabaseManager::shared() {
    auto& s = shared_state();
    if (auto* m = s.manager.load(std::memory_order_acquire)) return m;
    std::lock_guard guard(s.guard);
    if (!s.owner) {
        s.owner.reset(new PVADatabaseManager());
        s.manager.store(s.owner.get(), std::memory_order_release);
    }
    return s.owner.get();
}

sqlite3* PVADatabaseManager::startDB() {
    if (PVADatabaseManager* m = prepareDB() ? shared() : nullptr) {
        // The handle is read under the lock: a damaged file's is replaced under it.
        m->mLock.lock();
        if (m->mDB) {
            tOpenPairs.push_back(true);
            return m->mDB;
        }
        m->mLock.unlock();
    }
    tOpenPairs.push_back(false);
    return nullptr;
}

void PVADatabaseManager::endDB() {
    if (tOpenPairs.empty()) return;
    const bool took = tOpenPairs.back();
    tOpenPairs.pop_back();
    if (!took) return;
    if (PVADatabaseManager* m = shared_state().manager.load(std::memory_order_acquire)) m->mLock.unlock();
}

uint64_t PVADatabaseManager::writeGeneration() { return gWriteGeneration.load(std::memory_order_relaxed); }

std::string PVADatabaseManager::getDBPath() { return platform::Paths::documentsFolder() + "/" + kFileName; }

bool PVADatabaseManager::prepareDB() {
    const std::string path = getDBPath();
    if (fileExists(path)) return true;
    auto seed = platform::Bundle::pathForResource(kFileName);
    if (!seed) return false;

    // Copy under a temporary name and link it into place only when complete, so
    // a crash mid-copy never leaves a partial database under the real name.
    std::string tmp = path + ".XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) return false;
    bool copied = copyInto(*seed, fd);
    close(fd);
    if (!copied) {
        unlink(tmp.c_str());
        return false;
    }
    // Marked before it appears, so the working copy is never seen unmarked.
    bool marked = addSkipBackupAttributeToItemAtURL(tmp);
    // link() never replaces a copy that another thread put in place meanwhile.
    bool placed = link(tmp.c_str(), path.c_str()) == 0;
    bool raced = !placed && errno == EEXIST;
    unlink(tmp.c_str());
    if (raced) return true;
    return placed && marked;
}

bool PVADatabaseManager::addSkipBackupAttributeToItemAtURL(const std::string& path) {
    if (!fileExists(path)) return true;
    return platform::Paths::setExcludedFromBackup(path, true);
}

void PVADatabaseManager::resetForTests() {
    auto& s = shared_state();
    std::lock_guard guard(s.guard);
    s.manager.store(nullptr, std::memory_order_release);
    s.owner.reset();
    tOpenPairs.clear();
    gWriteGeneration.fetch_add(1, std::memory_order_relaxed);
}
