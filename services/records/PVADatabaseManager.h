#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

// Owns the encrypted database file and its single open handle. The working copy
// lives in the Documents folder and is seeded from the bundle on first use; a
// file found empty or damaged when opened is kept aside and seeded afresh.
// Every statement runs under one recursive lock; take it with PVADatabaseSession,
// which releases only what it took.
class PVADatabaseManager {
public:
    static constexpr const char* kFileName = "PVADatabase.db";
    // The message list pages newest time first, equal times in table order:
    // without this every page sorts all rows.
    static constexpr const char* kMessageTimeIndex =
        "CREATE INDEX IF NOT EXISTS idx_messageinfo_time ON tbl_messageinfo(time DESC)";

    // Prepares the file, then takes the lock and answers the handle; nullptr (and
    // no lock) when the file cannot be prepared or the database cannot be read.
    static sqlite3* startDB();
    // Ends this thread's innermost startDB: releases the lock level it took, and
    // nothing when it answered no handle. Without an open pair it does nothing.
    static void endDB();

    static std::string getDBPath();
    // YES when the working copy exists or was just copied from the seed and marked.
    static bool prepareDB();
    // Sets the backup-exclusion mark; YES when the file is absent or the mark was set.
    static bool addSkipBackupAttributeToItemAtURL(const std::string& path);

    // Changes whenever a write is committed or rolled back and whenever the
    // handle is opened or dropped, so a value read earlier can tell it is stale.
    // Read it while holding a session.
    static uint64_t writeGeneration();

    // Tests and benchmarks: waits until the integrity check that runs beside
    // the app after the open has given its verdict, and a file found damaged
    // has been replaced. Returns at once when no file is open.
    static void waitForIntegrityCheck();

    // Tests: close the handle and forget the manager, so the next statement opens
    // the working copy of the current data folder afresh. No statement may be running.
    static void resetForTests();

    ~PVADatabaseManager();
    PVADatabaseManager(const PVADatabaseManager&) = delete;
    PVADatabaseManager& operator=(const PVADatabaseManager&) = delete;

private:
    PVADatabaseManager();
    void initDataBase();
    void adopt(sqlite3* db);
    void addMissingIndexes();
    void checkIntegrity(const std::string& path, const std::string& key);
    void stopIntegrityCheck();
    static void stopIntegrityCheckAtExit();
    static PVADatabaseManager* shared();

    std::recursive_mutex mLock;
    sqlite3* mDB = nullptr;  // replaced, under mLock, when the check finds the file damaged

    std::thread mChecker;
    std::atomic<bool> mStopping{false};
    std::mutex mCheckMutex;
    std::condition_variable mChecked;
    bool mChecking = false;
    sqlite3* mCheckDB = nullptr;  // the check's own connection while it runs
};
