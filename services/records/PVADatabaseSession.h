#pragma once

struct sqlite3;

// One startDB/endDB pair. The destructor releases the lock only when this
// session took it, so a session that got no handle can never release a lock
// held by someone else. Sessions nest on one thread.
class PVADatabaseSession {
public:
    PVADatabaseSession();
    ~PVADatabaseSession();
    PVADatabaseSession(const PVADatabaseSession&) = delete;
    PVADatabaseSession& operator=(const PVADatabaseSession&) = delete;

    sqlite3* handle() const { return mDB; }
    explicit operator bool() const { return mDB != nullptr; }

private:
    sqlite3* mDB;
};
