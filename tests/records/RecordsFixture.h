#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/Bundle.h"
#include "platform/testing/TestContext.h"
#include "services/records/PVADatabaseManager.h"
#include "services/records/PVADatabaseSession.h"
#include "services/records/PVADatabaseStatement.h"

// A fresh run for each test: its own data folder (so no working copy yet) and
// no open database handle.
class RecordsTest : public ::testing::Test {
protected:
    void SetUp() override { PVADatabaseManager::resetForTests(); }
    void TearDown() override {
        PVADatabaseManager::resetForTests();
        platform::Bundle::setResourcesPathForTests("");
    }

public:
    // Simulates quitting and launching the app again on the same data folder.
    static void relaunch() { PVADatabaseManager::resetForTests(); }

    static int64_t rowCount(const std::string& table) {
        PVADatabaseSession session;
        PVADatabaseStatement query(session.handle(), "SELECT count(*) AS n FROM " + table);
        return query.next() ? query.integer("n") : -1;
    }

    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream buf;
        buf << in.rdbuf();
        return buf.str();
    }

    static void writeFile(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    static std::string seedPath() {
        return platform::Bundle::pathForResource(PVADatabaseManager::kFileName).value_or("");
    }

protected:
    platform::testing::TestContext context;
};
