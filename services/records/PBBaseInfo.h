#pragma once

#include <optional>
#include <string>

// Base of the database-backed records. Every operation answers whether it
// succeeded; the base itself does nothing and answers false. A record object
// is a detached copy of one row: nothing is cached between calls.
class PBBaseInfo {
public:
    virtual ~PBBaseInfo() = default;

    virtual bool existsItem();                                   // the record's table exists
    virtual bool createItem();                                   // create the table when missing
    virtual bool containsProperty(const std::string& column);    // the table has that column
    virtual bool createProperty(const std::string& definition);  // add that column
    virtual bool saveItem();                                     // update the row with this key, else insert
    virtual bool deleteItem();                                   // delete the row with this key
    virtual bool isHasItem();                                    // a row with this key exists

protected:
    // A record is written only under its key: an absent or empty key matches no row.
    static bool hasKey(const std::optional<std::string>& key) { return key && !key->empty(); }

    // Table names compare without regard to case.
    static bool tableExists(const char* table);
    static bool tableHasColumn(const char* table, const std::string& column);
    // Runs one statement of fixed text on its own session.
    static bool runFixed(const std::string& sql);
};
