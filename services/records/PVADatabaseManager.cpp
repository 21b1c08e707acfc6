#include "services/records/PVADatabaseManager.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <vector>

#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/Settings.h"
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

}  // namespace

PVADatabaseManager::PVADatabaseManager() { initDataBase(); }

PVADatabaseManager::~PVADatabaseManager() {
    if (mDB) sqlite3_close_v2(mDB);
}

void PVADatabaseManager::initDataBase() {
    std::lock_guard lock(mLock);
    const std::string path = getDBPath();
    sqlite3* db = nullptr;
    // Never create: a missing working copy must not become an empty, unencrypted file.
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        const std::string key = platform::Settings::databaseKey();
        rc = sqlite3_key(db, key.data(), static_cast<int>(key.size()));
    }
    // The key is only tried on the first read: a wrong key or a damaged file shows here.
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        platform::logLine("database: cannot open {}: {}", path, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        return;  // no handle for the rest of the run; the file stays as it is
    }
    mDB = db;
    sqlite3_commit_hook(mDB, noteCommit, nullptr);
    sqlite3_rollback_hook(mDB, noteRollback, nullptr);
    gWriteGeneration.fetch_add(1, std::memory_order_relaxed);
    addMissingIndexes();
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
    PVADatabaseManager* m = prepareDB() ? shared() : nullptr;
    if (!m || !m->mDB) {
        tOpenPairs.push_back(false);
        return nullptr;
    }
    m->mLock.lock();
    tOpenPairs.push_back(true);
    return m->mDB;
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
