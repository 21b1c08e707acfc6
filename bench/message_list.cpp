// The message list reached by pull-ups: 11,000 stored messages (fewer for the
// smaller lists), one in twenty without a title (as a payload
// "time------content" stores it).
//
// BM_scrollWholeList/N: the list of N stored messages is opened and pulled up
// until every titled message is listed (at most 500 pull-ups), then scrolled
// from top to bottom a screenful at a time. Counters: the cells made (distinct
// cells seen on screen), the most rows on screen at once, the rows listed.
// The cells made should stay at the rows on screen plus a few, whatever N.
//
// BM_pullUp/N: one pull-up (the page read, its heights, the reload) with N
// messages listed; the list is reached by pull-ups outside the timing. The
// pull-up at 10,000 listed should take at most twice its time at 20.
// BM_pullUpRead, BM_offsetRead and BM_pullUpReload time its parts.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "community/PVAMessageVC.h"
#include "kit/PBBaseNavigationVC.h"
#include "platform/graphics/Screen.h"
#include "platform/testing/TestContext.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "services/records/MessageInfo.h"
#include "services/records/MessageManager.h"
#include "services/records/PVADatabaseManager.h"
#include "services/records/PVADatabaseSession.h"
#include "services/records/SqlCipher.h"

namespace {

constexpr int kUntitledEvery = 20;
constexpr int kMostPullUps = 500;

// Stores `count` messages, newest first by number; every twentieth untitled.
void storeMessages(int count) {
    PVADatabaseManager::resetForTests();
    MessageInfo creates;  // the message table
    PVADatabaseSession session;
    sqlite3_exec(session.handle(), "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < count; ++i) {
        MessageInfo message;
        message.mMsgId = "msg-" + std::to_string(i);
        message.mTitle = i % kUntitledEvery == 7 ? "" : "消息 " + std::to_string(i);
        // Contents of one to three lines.
        message.mContent = std::string(static_cast<size_t>(20 + (i % 3) * 60), 'x');
        char time[32];
        std::snprintf(time, sizeof time, "2015-01-01 %08d", 99999999 - i);
        message.mTime = time;
        message.saveItem();
    }
    sqlite3_exec(session.handle(), "COMMIT", nullptr, nullptr, nullptr);
}

// A message list open in a key window.
struct OpenList {
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<PVAMessageVC> screen;

    OpenList() {
        window = platform::Window::create(platform::Screen::main().bounds());
        window->makeKeyAndVisible();
        screen = std::make_shared<PVAMessageVC>();
        auto nav = platform::NavigationController::initWithRootViewController<PBBaseNavigationVC>(screen);
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav);
        window->layoutIfNeeded();
    }
    size_t listed() const { return screen->messages().size(); }
    // One pull-up, as a finger's pull past the end starts it.
    void pullUp() { screen->refreshFooterView()->beginRefreshing(); }
    bool canPullUp() const { return !screen->refreshFooterView()->isHidden(); }
    // Pulls up until `rows` are listed, the list ends, or the pull-ups run out.
    void pullUpTo(size_t rows) {
        for (int i = 0; i < kMostPullUps && listed() < rows && canPullUp(); ++i) pullUp();
    }
};

void BM_scrollWholeList(benchmark::State& state) {
    const int stored = static_cast<int>(state.range(0));
    platform::testing::TestContext context;
    storeMessages(stored);
    std::unique_ptr<OpenList> list;
    size_t made = 0, mostOnScreen = 0, listed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        list.reset();
        list = std::make_unique<OpenList>();
        list->pullUpTo(SIZE_MAX);
        listed = list->listed();
        auto table = list->screen->tableView();
        std::set<std::shared_ptr<platform::TableViewCell>> seen;
        state.ResumeTiming();
        const double screenful = table->height();
        const double end = table->maximumContentOffset().y;
        for (double y = 0;; y += screenful) {
            table->setContentOffset({0, y < end ? y : end});
            auto cells = table->visibleCells();
            mostOnScreen = std::max(mostOnScreen, cells.size());
            seen.insert(cells.begin(), cells.end());
            if (y >= end) break;
        }
        made = seen.size();
    }
    list.reset();
    state.counters["cells_made"] = static_cast<double>(made);
    state.counters["rows_on_screen"] = static_cast<double>(mostOnScreen);
    state.counters["listed"] = static_cast<double>(listed);
    PVADatabaseManager::resetForTests();
}
BENCHMARK(BM_scrollWholeList)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_pullUp(benchmark::State& state) {
    const auto listed = static_cast<size_t>(state.range(0));
    platform::testing::TestContext context;
    storeMessages(11000);
    // Made and dropped outside the timing: a long list takes a while to free.
    std::unique_ptr<OpenList> list;
    size_t after = 0;
    for (auto _ : state) {
        state.PauseTiming();
        list.reset();
        list = std::make_unique<OpenList>();
        list->pullUpTo(listed);
        if (list->listed() != listed) {
            state.SkipWithError("the list did not reach its length");
            break;
        }
        state.ResumeTiming();
        list->pullUp();
        state.PauseTiming();
        after = list->listed();
        state.ResumeTiming();
    }
    list.reset();
    if (after != listed + 20) state.SkipWithError("the pull-up did not add a page");
    state.counters["listed"] = static_cast<double>(listed);
    PVADatabaseManager::resetForTests();
}
BENCHMARK(BM_pullUp)->Arg(20)->Arg(1000)->Arg(10000)->Iterations(30)->Unit(benchmark::kMicrosecond);

// The parts of a pull-up: the page read at the offset of N listed right after
// the page before it (as a pull-up reads it), the same read counted by offset
// (as after a write between the two), and the table's reload with N rows.
void pageRead(benchmark::State& state, bool afterPageBefore) {
    const auto listed = static_cast<size_t>(state.range(0));
    platform::testing::TestContext context;
    storeMessages(11000);
    for (auto _ : state) {
        state.PauseTiming();
        if (afterPageBefore)
            MessageManager::fetchMessagesForRange({listed - 20, 20});
        else
            MessageManager::fetchMessagesForRange({0, 1});  // any other read: the page is counted by offset
        state.ResumeTiming();
        auto page = MessageManager::fetchMessagesForRange({listed, 20});
        if (page.size() != 20) state.SkipWithError("short page");
        benchmark::DoNotOptimize(page);
    }
    PVADatabaseManager::resetForTests();
}
void BM_pullUpRead(benchmark::State& state) { pageRead(state, true); }
BENCHMARK(BM_pullUpRead)->Arg(20)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
void BM_offsetRead(benchmark::State& state) { pageRead(state, false); }
BENCHMARK(BM_offsetRead)->Arg(20)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_pullUpReload(benchmark::State& state) {
    const auto listed = static_cast<size_t>(state.range(0));
    platform::testing::TestContext context;
    storeMessages(11000);
    OpenList list;
    list.pullUpTo(listed);
    for (auto _ : state) list.screen->tableView()->reloadData();
    state.counters["listed"] = static_cast<double>(list.listed());
    PVADatabaseManager::resetForTests();
}
BENCHMARK(BM_pullUpReload)->Arg(20)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's time per iteration for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times[run.run_name.str()] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
    double time(const std::string& name) const {
        auto it = times.find(name);
        return it == times.end() ? 0 : it->second;
    }

private:
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double at20 = reporter.time("BM_pullUp/20/iterations:30");
    for (const char* listed : {"1000", "10000"}) {
        const double t = reporter.time(std::string("BM_pullUp/") + listed + "/iterations:30");
        if (at20 > 0 && t > 0)
            std::printf("pull-up at %s listed / at 20 listed: %.2fx (%.1f us vs %.1f us)\n", listed, t / at20, t * 1e6,
                        at20 * 1e6);
    }
    benchmark::Shutdown();
    return 0;
}
