// The bill centre's statement, paged in through the scripted transport under
// the real API client on a 375x667 screen.
//
// BM_BillCenterPullUp/L: a list of L entries (pages of 20 in two days each),
// then one more pull-up timed from its reply to the table laid out. Its cost
// should grow with the page, not with the list: at 10,000 listed within twice
// the time at 20.
// BM_BillCenterScroll/N: N entries reached by N / 20 pull-ups (10,000 by 500,
// in 1,000 days), then the table scrolled from top to bottom in 50-point
// steps. The cells made must stay at the rows on screen plus a few, flat over
// N; header views are made anew each time a day comes into view.
// BM_BillCenterHostilePage: one page of 10,000 entries in 1,000 days as the
// first reply (of which it keeps the 20 asked for), timed from reply to table
// laid out, then scrolled as above.
// BM_BillCenterOversizedPulls/N: a full first page, then N pull-ups each
// answered by a reply of 100,000 days of one entry (about 6.2 MB) where 20
// entries were asked for. A page keeps what it asked for, so ten such pull-ups
// must stay within a few MB of one: the peak resident memory (VmHWM, reset
// before the first page) is given beside the time of a pull-up.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench/BenchMemory.h"
#include "kit/PBBaseNavigationVC.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/Screen.h"
#include "platform/testing/TestContext.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "services/api/BaseAPIRequest.h"
#include "services/api/HttpTransport.h"
#include "services/api/ScriptedTransport.h"
#include "services/records/PVADatabaseManager.h"
#include "wallet/PVABillCenterCell.h"
#include "wallet/PVABillCenterVC.h"

namespace {

constexpr const char* kPath = "v1/user/getUserBills";
constexpr int kPageEntries = 20;
constexpr int kDayEntries = 10;

std::string dayText(int day) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", 2016 - day / 336, 1 + day / 28 % 12, 1 + day % 28);
    return text;
}

// A reply of `entries` entries, `kDayEntries` to a day, starting at day `firstDay`.
std::string pageBody(int firstDay, int entries) {
    platform::Json groups = platform::Json::array();
    double balance = 1000000;
    for (int i = 0; i < entries; ++i) {
        if (i % kDayEntries == 0)
            groups.push_back({{"Date", dayText(firstDay + i / kDayEntries)}, {"List", platform::Json::array()}});
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d", 23 - i % kDayEntries, 59 - i % 60);
        groups.back()["List"].push_back({{"Date", time},
                                         {"Title", i % 3 == 0 ? "平台提现" : "点击广告"},
                                         {"Amount", i % 3 == 0 ? -100.0 : 0.5},
                                         {"CurrentAmount", balance},
                                         {"Type", i % 3 == 0 ? "20" : "4"}});
        balance -= 0.5;
    }
    return platform::Json({{"StatusCode", 1}, {"Message", ""}, {"Result", {{"ResultList", groups}}}}).dump();
}

size_t listed(const PVABillCenterVC& screen) {
    size_t n = 0;
    for (const auto& group : screen.billList()) n += group.entries.size();
    return n;
}

// A bill centre in a key window, with its requests held by a scripted transport.
struct Bills {
    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<PVABillCenterVC> screen;
    int nextDay = 0;

    Bills(const Bills&) = delete;
    Bills& operator=(const Bills&) = delete;
    Bills() {
        BaseAPIRequest::resetForTests();
        HttpTransport::setShared(transport);
        screen = std::make_shared<PVABillCenterVC>();
        auto nav = platform::NavigationController::initWithRootViewController<PBBaseNavigationVC>(screen);
        nav->setNavigationBarHidden(true);
        window = platform::Window::create(platform::Screen::main().bounds());
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
    }
    ~Bills() { HttpTransport::setShared(nullptr); }

    void answer(int entries) {
        answerBody(pageBody(nextDay, entries), entries);
        nextDay += (entries + kDayEntries - 1) / kDayEntries;
    }
    // Answers the waiting load with `body` (`entries` entries) and waits until
    // the list holds what it keeps of them: a page keeps what it asked for.
    void answerBody(const std::string& body, int entries) {
        const int kept = std::min(entries, kPageEntries);
        const size_t expected = screen->billList().size() + static_cast<size_t>((kept + kDayEntries - 1) / kDayEntries);
        transport->reply(kPath, 200, body);
        platform::MainQueue::pumpUntil([&] { return screen->billList().size() == expected; });
        window->layoutIfNeeded();
    }
    void pullUp() { screen->refreshFooterView()->beginRefreshing(); }
    // The first page and then pull-ups until `entries` are listed.
    void fill(int entries) {
        answer(kPageEntries);
        while (listed(*screen) < static_cast<size_t>(entries)) {
            pullUp();
            answer(kPageEntries);
        }
    }
};

struct ScrollCount {
    size_t cells = 0;
    size_t headers = 0;
    size_t mostRows = 0;
};

// Top to bottom in 50-point steps: the distinct cells and header views on screen.
ScrollCount scrollThrough(Bills& bills) {
    auto table = bills.screen->tableView();
    // Held, so a view made after another has gone never shares its address.
    std::set<std::shared_ptr<platform::View>> cells, headers;
    ScrollCount count;
    const double end = table->maximumContentOffset().y;
    for (double y = 0;; y += 50) {
        table->setContentOffset({0, std::min(y, end)});
        table->layoutIfNeeded();
        for (const auto& cell : table->visibleCells()) cells.insert(cell);
        for (const auto& view : table->subviews())
            if (view->viewWithTag(PVABillCenterVC::kHeaderDateTag)) headers.insert(view);
        count.mostRows = std::max(count.mostRows, table->indexPathsForVisibleRows().size());
        if (y >= end) break;
    }
    count.cells = cells.size();
    count.headers = headers.size();
    return count;
}

void BM_BillCenterPullUp(benchmark::State& state) {
    platform::testing::TestContext context;
    PVADatabaseManager::resetForTests();
    const int entries = static_cast<int>(state.range(0));
    const std::string nextPage = pageBody(100000, kPageEntries);
    std::vector<double> samples;
    for (auto _ : state) {
        state.PauseTiming();
        auto bills = std::make_unique<Bills>();
        bills->fill(entries);
        bills->pullUp();
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        bills->answerBody(nextPage, kPageEntries);
        samples.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());

        state.PauseTiming();
        if (listed(*bills->screen) != static_cast<size_t>(entries + kPageEntries))
            state.SkipWithError("the pull-up did not append its page");
        bills.reset();
        state.ResumeTiming();
    }
    // The median: the machine may be shared, and a slow sample says little of the screen.
    std::sort(samples.begin(), samples.end());
    state.counters["listed"] = entries;
    state.counters["us_reply_to_laid_out"] = samples.empty() ? 0 : 1e6 * samples[samples.size() / 2];
}
BENCHMARK(BM_BillCenterPullUp)->Arg(20)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Iterations(60);

void BM_BillCenterScroll(benchmark::State& state) {
    platform::testing::TestContext context;
    PVADatabaseManager::resetForTests();
    const int entries = static_cast<int>(state.range(0));
    Bills bills;
    const auto start = std::chrono::steady_clock::now();
    bills.fill(entries);
    const double fillSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ScrollCount count;
    for (auto _ : state) count = scrollThrough(bills);
    state.counters["entries"] = static_cast<double>(listed(*bills.screen));
    state.counters["days"] = static_cast<double>(bills.screen->billList().size());
    state.counters["pull_ups"] = entries / kPageEntries - 1;
    state.counters["ms_to_fill"] = 1000 * fillSeconds;
    state.counters["cells_made"] = static_cast<double>(count.cells);
    state.counters["rows_on_screen"] = static_cast<double>(count.mostRows);
    state.counters["header_views_made"] = static_cast<double>(count.headers);
    if (count.cells > count.mostRows + 6) state.SkipWithError("cells are not being reused");
}
BENCHMARK(BM_BillCenterScroll)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BillCenterHostilePage(benchmark::State& state) {
    platform::testing::TestContext context;
    PVADatabaseManager::resetForTests();
    const int entries = 10000;
    const std::string body = pageBody(0, entries);
    double seconds = 0;
    ScrollCount count;
    for (auto _ : state) {
        state.PauseTiming();
        auto bills = std::make_unique<Bills>();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        bills->answerBody(body, entries);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        count = scrollThrough(*bills);
        bills.reset();
        state.ResumeTiming();
    }
    state.counters["ms_reply_to_laid_out"] = 1000 * seconds / static_cast<double>(state.iterations());
    state.counters["cells_made"] = static_cast<double>(count.cells);
    state.counters["rows_on_screen"] = static_cast<double>(count.mostRows);
    state.counters["header_views_made"] = static_cast<double>(count.headers);
    if (count.cells > count.mostRows + 6) state.SkipWithError("cells are not being reused");
}

BENCHMARK(BM_BillCenterHostilePage)->Unit(benchmark::kMillisecond)->Iterations(3);

// `days` days of one entry each, in about as few bytes as a server could send
// them: 100,000 make 6.2 MB, under the reply size limit.
std::string oversizedBody(int days) {
    std::string groups;
    for (int i = 0; i < days; ++i) {
        if (i > 0) groups += ',';
        groups += R"({"Date":")" + dayText(i) + R"(","List":[{"Amount":1,"CurrentAmount":5}]})";
    }
    return R"({"StatusCode":1,"Message":"","Result":{"ResultList":[)" + groups + "]}}";
}

void BM_BillCenterOversizedPulls(benchmark::State& state) {
    platform::testing::TestContext context;
    PVADatabaseManager::resetForTests();
    platform::Log::setSink([](const std::string&) {});
    const int pulls = static_cast<int>(state.range(0));
    const int days = 100000;
    const std::string body = oversizedBody(days);
    double seconds = 0, peakAtStart = 0, peak = 0, resident = 0;
    size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto bills = std::make_unique<Bills>();
        bench::resetPeakMemory();
        peakAtStart = bench::statusMegabytes("VmHWM");
        bills->answer(kPageEntries);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < pulls; ++i) {
            bills->pullUp();
            bills->transport->reply(kPath, 200, body);
            platform::MainQueue::pumpUntil([&] { return !bills->screen->refreshFooterView()->isRefreshing(); }, 600);
            bills->window->layoutIfNeeded();
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        peak = bench::statusMegabytes("VmHWM");
        resident = bench::statusMegabytes("VmRSS");
        rows = listed(*bills->screen);
        bills.reset();
        state.ResumeTiming();
    }
    state.counters["reply_mb"] = static_cast<double>(body.size()) / (1024 * 1024);
    state.counters["rows_listed"] = static_cast<double>(rows);
    state.counters["ms_per_pull_up"] = 1000 * seconds / pulls;
    state.counters["mb_peak_before"] = peakAtStart;
    state.counters["mb_peak"] = peak;
    state.counters["mb_resident_after"] = resident;
    if (rows != static_cast<size_t>(kPageEntries * (pulls + 1))) state.SkipWithError("a page kept more than it asked");
}
BENCHMARK(BM_BillCenterOversizedPulls)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // The screen logs each page it reads; a benchmark reads thousands.
    platform::Log::setSink([](const std::string&) {});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
