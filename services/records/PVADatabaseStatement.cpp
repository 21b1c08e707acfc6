/*
 * Wraps one sqlite3_stmt. The constructor prepares it, the bind calls fill parameters left to
 * right starting at 1, next or run steps it, and the column readers find values in the current row
 * by name. Once preparation or any bind has failed, stepping is refused, so a statement with only
 * some of its parameters bound never executes.
 */
#include "services/records/PVADatabaseStatement.h"

#include <strings.h>

#include "services/records/SqlCipher.h"

PVADatabaseStatement::PVADatabaseStatement(sqlite3* db, std::string_view sql) {
    if (!db) return;
    // On failure SQLite leaves mStmt null, and finalizing null does nothing. Resetting it keeps
    // every later call on the no-statement path.
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &mStmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(mStmt);
        mStmt = nullptr;
    }
}

PVADatabaseStatement::~PVADatabaseStatement() { sqlite3_finalize(mStmt); }

PVADatabaseStatement& PVADatabaseStatement::bindText(const std::optional<std::string>& value) {
    if (!mStmt) return *this;
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string may go away before the
    // step.
    int rc = value ? sqlite3_bind_text64(mStmt, mNextParam, value->data(), value->size(), SQLITE_TRANSIENT, SQLITE_UTF8)
                   : sqlite3_bind_null(mStmt, mNextParam);
    mBindFailed |= rc != SQLITE_OK;
    // The slot advances even after a failed bind, so later values still land in their own places.
    ++mNextParam;
    return *this;
}

PVADatabaseStatement& PVADatabaseStatement::bindInteger(int64_t value) {
    if (!mStmt) return *this;
    mBindFailed |= sqlite3_bind_int64(mStmt, mNextParam++, value) != SQLITE_OK;
    return *this;
}

PVADatabaseStatement& PVADatabaseStatement::bindReal(double value) {
    if (!mStmt) return *this;
    mBindFailed |= sqlite3_bind_double(mStmt, mNextParam++, value) != SQLITE_OK;
    return *this;
}

bool PVADatabaseStatement::next() { return mStmt && !mBindFailed && sqlite3_step(mStmt) == SQLITE_ROW; }

bool PVADatabaseStatement::run() {
    if (!mStmt || mBindFailed) return false;
    int rc;
    // Any rows an update returns are stepped past. Only SQLITE_DONE counts as success.
    while ((rc = sqlite3_step(mStmt)) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE;
}

int PVADatabaseStatement::columnIndex(std::string_view column) const {
    if (!mStmt) return -1;
    const int count = sqlite3_column_count(mStmt);
    for (int i = 0; i < count; ++i) {
        const char* name = sqlite3_column_name(mStmt, i);
        // The lengths must match first, so "user" never matches "user_id" as a prefix.
        if (name && column.size() == std::char_traits<char>::length(name) &&
            strncasecmp(name, column.data(), column.size()) == 0)
            return i;
    }
    return -1;
}

std::optional<std::string> PVADatabaseStatement::text(std::string_view column) const {
    int i = columnIndex(column);
    if (i < 0 || sqlite3_column_type(mStmt, i) == SQLITE_NULL) return std::nullopt;
    // The text is read before its byte count, so the count measures the UTF-8 form just produced.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(mStmt, i));
    int size = sqlite3_column_bytes(mStmt, i);
    // A null pointer for a column that is not NULL reads as empty text.
    if (!bytes) return std::string();
    return std::string(bytes, static_cast<size_t>(size));
}

int64_t PVADatabaseStatement::integer(std::string_view column) const {
    int i = columnIndex(column);
    return i < 0 ? 0 : sqlite3_column_int64(mStmt, i);
}

double PVADatabaseStatement::real(std::string_view column) const {
    int i = columnIndex(column);
    return i < 0 ? 0 : sqlite3_column_double(mStmt, i);
}
