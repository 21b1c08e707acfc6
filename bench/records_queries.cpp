// The records' queries against the same statements run raw on the same open
// handle, and apart from them the one-time open with key derivation.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/TestContext.h"
#include "services/records/MessageInfo.h"
#include "services/records/MessageManager.h"
#include "services/records/PVADatabaseManager.h"
#include "services/records/PVADatabaseSession.h"
#include "services/records/SqlCipher.h"
#include "services/records/UserInfo.h"

namespace {

constexpr int kMessages = 10000;
constexpr size_t kPage = 20;

// One data folder for the whole run with a logged-in user among others and 10,000 messages.
struct Fixture {
    platform::testing::TestContext context;
    sqlite3* db = nullptr;

    Fixture() {
        PVADatabaseManager::resetForTests();
        MessageInfo creates;  // the message table
        PVADatabaseSession session;
        db = session.handle();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 0; i < 10; ++i) {
            UserInfo user;
            user.mUserId = "user-" + std::to_string(i);
            user.mUserName = "name";
            user.mUserAuth = "token";
            user.mUserLogin = i == 7;
            user.saveItem();
        }
        for (int i = 0; i < kMessages; ++i) {
            MessageInfo message;
            message.mMsgId = "msg-" + std::to_string(i);
            message.mTitle = "title " + std::to_string(i);
            message.mContent = "content of the message";
            char time[32];
            std::snprintf(time, sizeof time, "2015-%02d-%02d %02d:%02d:%02d", 1 + i % 12, 1 + i % 28, i % 24,
                          (i / 24) % 60, i % 60);
            message.mTime = time;
            message.saveItem();
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    ~Fixture() { PVADatabaseManager::resetForTests(); }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// Prepare, bind, step, finalize: what one record statement costs without the records around it.
template <typename Bind, typename Row>
void runRaw(sqlite3* db, const char* sql, Bind bind, Row row) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    bind(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) row(stmt);
    sqlite3_finalize(stmt);
}

struct RawMessage {
    std::string id, title, content, time;
};

std::string textAt(sqlite3_stmt* stmt, int i) {
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
    return text ? std::string(text, sqlite3_column_bytes(stmt, i)) : std::string();
}

void BM_userIdByLogin_records(benchmark::State& state) {
    fixture();
    for (auto _ : state) benchmark::DoNotOptimize(UserInfo::userIdByLogin());
}

void BM_userIdByLogin_raw(benchmark::State& state) {
    sqlite3* db = fixture().db;
    for (auto _ : state) {
        std::string id;
        runRaw(
            db, "SELECT user_id FROM tbl_userinfo WHERE user_login = 1 ORDER BY rowid LIMIT 1", [](sqlite3_stmt*) {},
            [&](sqlite3_stmt* s) { id = textAt(s, 0); });
        benchmark::DoNotOptimize(id);
    }
}

void BM_messagePage_records(benchmark::State& state) {
    fixture();
    for (auto _ : state) {
        auto page = MessageManager::fetchMessagesForRange({0, kPage});
        if (page.size() != kPage) state.SkipWithError("short page");
        benchmark::DoNotOptimize(page);
    }
}

// The same statements the records run: the page query, then per row the table
// check and the row load.
void BM_messagePage_rawSameStatements(benchmark::State& state) {
    sqlite3* db = fixture().db;
    for (auto _ : state) {
        size_t kept = 0;
        runRaw(
            db, "SELECT msg_id FROM tbl_messageinfo ORDER BY time DESC LIMIT ? OFFSET ?",
            [](sqlite3_stmt* s) {
                sqlite3_bind_int64(s, 1, kPage);
                sqlite3_bind_int64(s, 2, 0);
            },
            [&](sqlite3_stmt* page) {
                const std::string id = textAt(page, 0);
                runRaw(
                    db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE",
                    [](sqlite3_stmt* s) { sqlite3_bind_text(s, 1, "tbl_messageinfo", -1, SQLITE_STATIC); },
                    [](sqlite3_stmt*) {});
                runRaw(
                    db,
                    "SELECT msg_id, title, content, time FROM tbl_messageinfo WHERE msg_id = ? ORDER BY rowid LIMIT 1",
                    [&](sqlite3_stmt* s) { sqlite3_bind_text(s, 1, id.c_str(), -1, SQLITE_TRANSIENT); },
                    [&](sqlite3_stmt* s) {
                        auto message = std::make_shared<RawMessage>(
                            RawMessage{textAt(s, 0), textAt(s, 1), textAt(s, 2), textAt(s, 3)});
                        if (!message->title.empty()) ++kept;
                        benchmark::DoNotOptimize(message);
                    });
            });
        if (kept != kPage) state.SkipWithError("short page");
    }
}

// One query that reads the whole page at once.
void BM_messagePage_rawOneQuery(benchmark::State& state) {
    sqlite3* db = fixture().db;
    for (auto _ : state) {
        size_t kept = 0;
        runRaw(
            db, "SELECT msg_id, title, content, time FROM tbl_messageinfo ORDER BY time DESC LIMIT ? OFFSET ?",
            [](sqlite3_stmt* s) {
                sqlite3_bind_int64(s, 1, kPage);
                sqlite3_bind_int64(s, 2, 0);
            },
            [&](sqlite3_stmt* s) {
                if (!textAt(s, 1).empty()) ++kept;
            });
        if (kept != kPage) state.SkipWithError("short page");
    }
}

// Opening the working copy: open, key, and the first read that derives the key.
void BM_openWithKeyDerivation(benchmark::State& state) {
    fixture();
    for (auto _ : state) {
        PVADatabaseManager::resetForTests();
        PVADatabaseSession session;
        if (!session) state.SkipWithError("no handle");
    }
    fixture().db = PVADatabaseSession().handle();
}

}  // namespace

BENCHMARK(BM_userIdByLogin_records);
BENCHMARK(BM_userIdByLogin_raw);
BENCHMARK(BM_messagePage_records)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_messagePage_rawSameStatements)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_messagePage_rawOneQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_openWithKeyDerivation)->Unit(benchmark::kMillisecond);

namespace {

// Keeps each benchmark's time per iteration so the page ratio can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                perIteration[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> perIteration;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.perIteration;
    if (t.count("BM_messagePage_records") && t.count("BM_messagePage_rawOneQuery") &&
        t["BM_messagePage_rawOneQuery"] > 0)
        std::printf("\nmessage page through the records / one raw query: %.2fx (%.1f us vs %.1f us)\n",
                    t["BM_messagePage_records"] / t["BM_messagePage_rawOneQuery"], t["BM_messagePage_records"] * 1e6,
                    t["BM_messagePage_rawOneQuery"] * 1e6);
    benchmark::Shutdown();
    return 0;
}
