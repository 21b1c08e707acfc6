/*
 * Gives the records their do-nothing defaults, plus shared helpers that look up a table or a
 * column in the schema and run statements of fixed text, each helper on a database session of its
 * own.
 */
#include "services/records/PBBaseInfo.h"

#include <algorithm>
#include <cctype>

#include "services/records/PVADatabaseSession.h"
#include "services/records/PVADatabaseStatement.h"

bool PBBaseInfo::existsItem() { return false; }
bool PBBaseInfo::createItem() { return false; }
bool PBBaseInfo::containsProperty(const std::string&) { return false; }
bool PBBaseInfo::createProperty(const std::string&) { return false; }
bool PBBaseInfo::saveItem() { return false; }
bool PBBaseInfo::deleteItem() { return false; }
bool PBBaseInfo::isHasItem() { return false; }

bool PBBaseInfo::tableExists(const char* table) {
    PVADatabaseSession session;
    PVADatabaseStatement query(session.handle(),
                               "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE");
    query.bindText(std::string(table));
    return query.next();
}

bool PBBaseInfo::tableHasColumn(const char* table, const std::string& column) {
    PVADatabaseSession session;
    // The table name is one of the records' own constants, never input.
    PVADatabaseStatement query(session.handle(), std::string("PRAGMA table_info(") + table + ")");
    while (query.next()) {
        auto name = query.text("name");
        // The sizes are compared first so std::equal never reads past the end of column; the casts
        // to unsigned char keep tolower defined for bytes above 127.
        if (name && name->size() == column.size() &&
            std::equal(name->begin(), name->end(), column.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return true;
    }
    return false;
}

bool PBBaseInfo::runFixed(const std::string& sql) {
    PVADatabaseSession session;
    return PVADatabaseStatement(session.handle(), sql).run();
}
