// The home tab's waterfall fed 10,000 ads through the scripted transport under
// the real API client, on a 375x667 screen. Measures the time from the list
// reply to the first screen laid out (the reply parsed, the list taken, the
// grid laid out and its first tiles filled), then scrolls to the end in
// 20-point steps and reports the tiles created: they must stay at the tiles on
// screen plus a few, however long the list.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <set>

#include "ads/PVAHomeVC.h"
#include "kit/PBBaseNavigationVC.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/NavigationController.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Window.h"
#include "platform/testing/TestContext.h"
#include "services/api/BaseAPIRequest.h"
#include "services/api/HttpTransport.h"
#include "services/api/ScriptedTransport.h"
#include "services/records/PVADatabaseManager.h"

namespace {

// The ad count in the list reply; the pump waits until the screen's ad list holds exactly this
// many.
constexpr int kAds = 10000;
constexpr double kStep = 20;

// Builds one reply of kAds ads, Ids 100000 up, with an empty Path on every seventh ad (i = 0, 7,
// 14, …) and a StatusCode of 1.
std::string listReply() {
    platform::Json ads = platform::Json::array();
    for (int i = 0; i < kAds; ++i)
        ads.push_back({{"Id", 100000 + i},
                       {"Name", "广告 " + std::to_string(i)},
                       {"Path", i % 7 == 0 ? "" : "/ads/picture " + std::to_string(i) + ".jpg"},
                       {"Clicks", i}});
    return platform::Json({{"StatusCode", 1}, {"Message", ""}, {"Result", ads}}).dump();
}

// Keeps the window and its screen alive past showHome; the navigation controller is held only as
// the window's root.
struct Home {
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<PVAHomeVC> screen;
};

// Lays the window out once before returning, so the grid exists before any request is made.
Home showHome() {
    Home home;
    home.screen = std::make_shared<PVAHomeVC>();
    auto nav = platform::NavigationController::initWithRootViewController<PBBaseNavigationVC>(home.screen);
    nav->setNavigationBarHidden(true);
    home.window = platform::Window::create(platform::Screen::main().bounds());
    home.window->setRootViewController(nav);
    home.window->makeKeyAndVisible();
    home.window->layoutIfNeeded();
    return home;
}

// The setup for each iteration runs with timing paused. The steady_clock span covers only the
// reply's delivery, the pumping and one layout.
void BM_HomeWaterfallReplyToFirstScreen(benchmark::State& state) {
    platform::testing::TestContext context;
    PVADatabaseManager::resetForTests();
    const std::string body = listReply();
    double seconds = 0;
    int64_t tiles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BaseAPIRequest::resetForTests();
        auto transport = std::make_shared<ScriptedTransport>();
        HttpTransport::setShared(transport);
        Home home = showHome();
        // The list request is started before timing resumes, so only the reply's handling counts.
        home.screen->getRefreshAdList();
        state.ResumeTiming();

        auto start = std::chrono::steady_clock::now();
        transport->reply("v1/ads/getAdList", 200, body);
        platform::MainQueue::pumpUntil([&] { return home.screen->adList().size() == kAds; });
        home.window->layoutIfNeeded();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        state.PauseTiming();
        // Only the last iteration's tile count is kept for the counter.
        tiles = static_cast<int64_t>(home.screen->collectionView()->visibleViews().size());
        // Cleared each round; the next iteration installs a fresh transport.
        HttpTransport::setShared(nullptr);
        state.ResumeTiming();
    }
    // The average over iterations: for example, 0.4 s summed over 5 iterations gives 80 ms.
    state.counters["ms_to_first_screen"] = 1000 * seconds / static_cast<double>(state.iterations());
    state.counters["tiles_placed"] = static_cast<double>(tiles);
}
BENCHMARK(BM_HomeWaterfallReplyToFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(5);

// Loading happens once, outside the timed loop, and the benchmark runs a single iteration.
void BM_HomeWaterfallScrollToTheEnd(benchmark::State& state) {
    platform::testing::TestContext context;
    PVADatabaseManager::resetForTests();
    BaseAPIRequest::resetForTests();
    auto transport = std::make_shared<ScriptedTransport>();
    HttpTransport::setShared(transport);
    Home home = showHome();
    home.screen->getRefreshAdList();
    transport->reply("v1/ads/getAdList", 200, listReply());
    platform::MainQueue::pumpUntil([&] { return home.screen->adList().size() == kAds; });
    auto grid = home.screen->collectionView();

    // Distinct cell pointers seen across all steps; a cell shown at many offsets counts once.
    std::set<const PBCollectionViewCell*> created;
    size_t mostPlaced = 0;
    double steps = 0;
    for (auto _ : state) {
        // Back to the top each iteration, so every pass scrolls the whole list.
        grid->setContentOffset({0, 0});
        grid->layoutIfNeeded();
        double end = grid->maximumContentOffset().y;
        // Offsets 0, 20, 40, … up to end inclusive; an end of 1000 gives 51 steps, and the last
        // step may fall up to 19 points short of end.
        for (double y = 0; y <= end; y += kStep) {
            grid->setContentOffset({0, y});
            grid->layoutIfNeeded();
            // The largest number of tiles placed at any one offset.
            mostPlaced = std::max(mostPlaced, grid->visibleViews().size());
            for (const auto& [index, cell] : grid->visibleViews()) created.insert(cell.get());
            ++steps;
        }
    }
    // Tiles 160 high in two columns, 8 apart: how many a screenful can show.
    double onScreen = 2 * std::ceil(grid->height() / 168.0 + 1);
    // With a grid 667 high: ceil(667 / 168 + 1) = ceil(4.97) = 5 rows, times 2 columns = 10 tiles.
    state.counters["tiles_created"] = static_cast<double>(created.size());
    state.counters["tiles_on_screen"] = onScreen;
    state.counters["most_placed"] = static_cast<double>(mostPlaced);
    // Steps over the run's time, inverted: the time one step takes.
    state.counters["us_per_step"] =
        benchmark::Counter(steps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Allows 8 tiles beyond a screenful; with 10 on screen, more than 18 distinct cells fails the
    // run.
    if (created.size() > static_cast<size_t>(onScreen) + 8) state.SkipWithError("tiles are not being reused");
    // Reached even after the error above, so the shared transport is always cleared.
    HttpTransport::setShared(nullptr);
}
BENCHMARK(BM_HomeWaterfallScrollToTheEnd)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
