// The records' queries against the same statements run raw on the same open
// handle, and apart from them the one-time open with key derivation.
//
// Message pages: 10,000 stored messages, one in twenty without a title, read a
// page of 20 at a time at offsets 0, 9,480 (the last full page of the 9,500
// listed) and 9,980 (past the listed ones: the whole index is walked and
// nothing is answered), through the records and as one raw query with the
// same filter and order on the same handle.

#include <benchmark/benchmark.h>

#include <algorithm>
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
constexpr int kUntitledEvery = 20;
constexpr size_t kListed = kMessages - kMessages / kUntitledEvery;
constexpr size_t kPage = 20;
// The message list's page query, as the records run it.
constexpr const char* kPageQuery =
    "SELECT msg_id, title, content, time FROM tbl_messageinfo WHERE msg_id IS NOT NULL AND title <> '' "
    "ORDER BY time DESC, rowid ASC LIMIT ? OFFSET ?";

// A full page, or the rest of the listed messages after `offset`.
size_t expectedPage(size_t offset) { return offset >= kListed ? 0 : std::min(kPage, kListed - offset); }

// One data folder for the whole run with a logged-in user among others and
// 10,000 messages, every twentieth without a title (as a payload
// "time------content" stores it).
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
            message.mTitle = i % kUntitledEvery == 7 ? "" : "title " + std::to_string(i);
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
    const auto offset = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        auto page = MessageManager::fetchMessagesForRange({offset, kPage});
        if (page.size() != expectedPage(offset)) state.SkipWithError("wrong page size");
        benchmark::DoNotOptimize(page);
    }
}

// The per-row statements the records used to run: the page query, then for
// each row the table check and the row load.
void BM_messagePage_rawSameStatements(benchmark::State& state) {
    sqlite3* db = fixture().db;
    const auto offset = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        size_t kept = 0;
        runRaw(
            db,
            "SELECT msg_id FROM tbl_messageinfo WHERE msg_id IS NOT NULL AND title <> '' "
            "ORDER BY time DESC, rowid ASC LIMIT ? OFFSET ?",
            [&](sqlite3_stmt* s) {
                sqlite3_bind_int64(s, 1, kPage);
                sqlite3_bind_int64(s, 2, static_cast<sqlite3_int64>(offset));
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
        if (kept != expectedPage(offset)) state.SkipWithError("wrong page size");
    }
}

// One raw indexed query with the records' filter and order, each row read
// into its four texts: the floor a page read can reach.
void BM_messagePage_rawOneQuery(benchmark::State& state) {
    sqlite3* db = fixture().db;
    const auto offset = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        std::vector<RawMessage> page;
        runRaw(
            db, kPageQuery,
            [&](sqlite3_stmt* s) {
                sqlite3_bind_int64(s, 1, kPage);
                sqlite3_bind_int64(s, 2, static_cast<sqlite3_int64>(offset));
            },
            [&](sqlite3_stmt* s) {
                page.push_back({textAt(s, 0), textAt(s, 1), textAt(s, 2), textAt(s, 3)});
            });
        if (page.size() != expectedPage(offset)) state.SkipWithError("wrong page size");
        benchmark::DoNotOptimize(page);
    }
}

// The plan the page query gets: it must walk the time index, never sort.
std::string pagePlan() {
    std::string plan;
    runRaw(
        fixture().db, (std::string("EXPLAIN QUERY PLAN ") + kPageQuery).c_str(),
        [](sqlite3_stmt* s) {
            sqlite3_bind_int64(s, 1, kPage);
            sqlite3_bind_int64(s, 2, 0);
        },
        [&](sqlite3_stmt* s) { plan += (plan.empty() ? "" : "; ") + textAt(s, 3); });
    return plan;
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
BENCHMARK(BM_messagePage_records)->Arg(0)->Arg(9480)->Arg(9980)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_messagePage_rawSameStatements)->Arg(0)->Arg(9480)->Arg(9980)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_messagePage_rawOneQuery)->Arg(0)->Arg(9480)->Arg(9980)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_openWithKeyDerivation)->Unit(benchmark::kMillisecond);

namespace {

// Keeps each benchmark's time per iteration so the page ratios can be printed
// at the end: the median when the runs are repeated, else the one run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            const double perIteration = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[name] = perIteration;
            else if (run.run_type == Run::RT_Iteration)
                single[name] = perIteration;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Seconds per iteration; 0 when the benchmark did not run.
    double time(const std::string& name) const {
        if (auto it = medians.find(name); it != medians.end()) return it->second;
        auto it = single.find(name);
        return it == single.end() ? 0 : it->second;
    }

private:
    std::map<std::string, double> medians;
    std::map<std::string, double> single;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\npage query plan: %s\n", pagePlan().c_str());
    for (const char* offset : {"0", "9480", "9980"}) {
        const double records = reporter.time(std::string("BM_messagePage_records/") + offset);
        const double raw = reporter.time(std::string("BM_messagePage_rawOneQuery/") + offset);
        if (records <= 0 || raw <= 0) continue;
        std::printf("message page at offset %s through the records / one raw query: %.2fx (%.1f us vs %.1f us)\n",
                    offset, records / raw, records * 1e6, raw * 1e6);
    }
    benchmark::Shutdown();
    return 0;
}
