// Builds the seed database: runs the schema into a new SQLCipher file keyed
// with the configured database key (settings.json, or PAVO_DATABASE_KEY), with
// the cipher's default settings. The key is never printed.
//
//   make_seed_db <schema.sql> <output.db>
//
// PAVO_RESOURCES_DIR must name the folder whose settings.json holds the key.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/Settings.h"
#include "services/records/SqlCipher.h"

namespace fs = std::filesystem;

namespace {

int fail(const std::string& what) {
    std::fprintf(stderr, "make_seed_db: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return fail("usage: make_seed_db <schema.sql> <output.db>");
    const fs::path output = argv[2];

    std::ifstream in(argv[1], std::ios::binary);
    if (!in) return fail(std::string("cannot read ") + argv[1]);
    std::stringstream schema;
    schema << in.rdbuf();

    const std::string key = platform::Settings::databaseKey();
    if (key.empty()) return fail("no database_key configured");

    std::error_code ec;
    fs::create_directories(output.parent_path(), ec);
    // Built beside the output and renamed into place, so no half-built seed is ever laid out.
    const fs::path building = output.string() + ".building";
    fs::remove(building, ec);

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(building.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_key(db, key.data(), static_cast<int>(key.size()));
    char* error = nullptr;
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, schema.str().c_str(), nullptr, nullptr, &error);
    std::string message = error ? error : (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_free(error);
    int closed = sqlite3_close(db);
    if (rc != SQLITE_OK || closed != SQLITE_OK) {
        fs::remove(building, ec);
        return fail("cannot build the seed: " + message);
    }
    fs::rename(building, output, ec);
    if (ec) return fail("cannot place the seed: " + ec.message());
    return 0;
}
