// Drawing the home tab at 375x667@2: the waterfall fed 200 ads through the
// scripted transport under the real API client, scrolled so its tiles fill the
// screen, drawn into a 750x1334 picture again and again. The time column is
// the time per picture.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <set>

#include "ads/PVAHomeVC.h"
#include "kit/PBBaseNavigationVC.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Window.h"
#include "platform/testing/TestContext.h"
#include "services/api/BaseAPIRequest.h"
#include "services/api/HttpTransport.h"
#include "services/api/ScriptedTransport.h"
#include "services/records/PVADatabaseManager.h"

namespace {

constexpr int kAds = 200;

// Builds the reply body for the list request: kAds ads with ids from 100000 up, Clicks equal to
// their index and an empty Path, wrapped with StatusCode 1 and an empty Message.
std::string listReply() {
    platform::Json ads = platform::Json::array();
    for (int i = 0; i < kAds; ++i)
        ads.push_back({{"Id", 100000 + i}, {"Name", "广告 " + std::to_string(i)}, {"Path", ""}, {"Clicks", i}});
    return platform::Json({{"StatusCode", 1}, {"Message", ""}, {"Result", ads}}).dump();
}

void BM_RenderHomeWithWaterfall(benchmark::State& state) {
    platform::testing::TestContext context;
    // The screen profile is set before the window is created, since the window takes its frame
    // from Screen::main().bounds().
    platform::Screen::setProfile({375, 667, 2});
    PVADatabaseManager::resetForTests();
    BaseAPIRequest::resetForTests();
    auto transport = std::make_shared<ScriptedTransport>();
    // The scripted transport is shared before the list is requested; the reply for the path is fed
    // to it afterwards, and the main queue is pumped until all kAds ads are in the screen's list.
    HttpTransport::setShared(transport);

    auto screen = std::make_shared<PVAHomeVC>();
    auto nav = platform::NavigationController::initWithRootViewController<PBBaseNavigationVC>(screen);
    nav->setNavigationBarHidden(true);
    auto window = platform::Window::create(platform::Screen::main().bounds());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    screen->getRefreshAdList();
    transport->reply("v1/ads/getAdList", 200, listReply());
    platform::MainQueue::pumpUntil([&] { return screen->adList().size() == kAds; });
    auto grid = screen->collectionView();
    // Scrolls 360 points down, or to the furthest offset when the grid cannot go that far; a
    // maximum of 200, for example, gives 200.
    grid->setContentOffset({0, std::min(360.0, grid->maximumContentOffset().y)});
    window->layoutIfNeeded();

    std::shared_ptr<platform::Image> picture;
    for (auto _ : state) {
        picture = platform::Renderer::draw(*window);
        if (!picture) {
            state.SkipWithError("the home screen could not be drawn");
            break;
        }
        benchmark::DoNotOptimize(picture->pixels().data());
    }
    // A blank picture would time nothing worth knowing.
    if (picture) {
        // Counts the distinct pixel values of the last picture drawn; fewer than 16 marks the run
        // as failed.
        std::set<uint32_t> colours(picture->pixels().begin(), picture->pixels().end());
        state.counters["colours"] = static_cast<double>(colours.size());
        if (colours.size() < 16) state.SkipWithError("the picture is blank");
    }
    state.counters["tiles_drawn"] = static_cast<double>(grid->visibleViews().size());
    // The shared transport and the screen profile are cleared so that later benchmarks in the same
    // process do not inherit them.
    HttpTransport::setShared(nullptr);
    platform::Screen::reset();
}
BENCHMARK(BM_RenderHomeWithWaterfall)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
