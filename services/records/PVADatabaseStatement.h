#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement on a session's handle. Values only ever go in as
// bound parameters, in order. A statement on no handle, or one that fails to
// prepare, yields no rows and does not succeed.
class PVADatabaseStatement {
public:
    PVADatabaseStatement(sqlite3* db, std::string_view sql);
    ~PVADatabaseStatement();
    PVADatabaseStatement(const PVADatabaseStatement&) = delete;
    PVADatabaseStatement& operator=(const PVADatabaseStatement&) = delete;

    // Text as text, no value as NULL.
    PVADatabaseStatement& bindText(const std::optional<std::string>& value);
    PVADatabaseStatement& bindInteger(int64_t value);
    PVADatabaseStatement& bindReal(double value);

    // Steps a query: true while there is a current row.
    bool next();
    // Runs an update to its end: true when it succeeded.
    bool run();

    // Columns of the current row by name (without regard to case); NULL reads as no text or 0.
    std::optional<std::string> text(std::string_view column) const;
    int64_t integer(std::string_view column) const;
    double real(std::string_view column) const;

private:
    int columnIndex(std::string_view column) const;

    sqlite3_stmt* mStmt = nullptr;
    int mNextParam = 1;
    bool mBindFailed = false;
};
