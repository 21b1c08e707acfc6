// The guide of many pages against a server that answers every picture with a
// 2048 x 2048 one, whatever size its URL asks for: the app launched as the
// program launches it (libcurl, the image loader, the local server), then a
// person paging through all of it. Reported: the resident set at its peak and
// at the end, and the time until the first page shows, measured while the
// second page's picture is held back by the server.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "bench/BenchMemory.h"
#include "devserver/DevServer.h"
#include "devserver/ImageService.h"
#include "platform/core/Bundle.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Settings.h"
#include "platform/graphics/RemoteImageLoader.h"
#include "platform/graphics/Screen.h"
#include "platform/testing/Driver.h"
#include "platform/testing/TestContext.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "services/api/CurlTransport.h"
#include "services/api/HttpImageLoader.h"
#include "services/api/HttpTransport.h"
#include "services/records/PVADatabaseManager.h"

namespace {

// Every scripted picture is rendered at this side whatever size its URL asks for, so what each
// page costs comes from the served picture, not from the size the app requests.
constexpr int kPictureSide = 2048;

// Picks the first paging scroll view whose content is wider than one and a half screens: on a
// 375-point screen the content must pass 562.5 points, so two or more pages qualify. Gives null
// until the guide is built, which keeps the wait below pumping.
std::shared_ptr<platform::ScrollView> guidePages(platform::testing::Driver& driver) {
    double width = platform::Screen::main().width;
    for (auto& sv : driver.findAll<platform::ScrollView>())
        if (sv->isPagingEnabled() && sv->contentSize().width > width * 1.5) return sv;
    return nullptr;
}

// Counts only image-view subviews, so `index` 0 is the first picture even when other subviews come
// before it; null when there are fewer than `index` + 1.
std::shared_ptr<platform::ImageView> page(const std::shared_ptr<platform::ScrollView>& pages, int index) {
    int i = 0;
    for (auto& v : pages->subviews())
        if (auto view = std::dynamic_pointer_cast<platform::ImageView>(v))
            if (i++ == index) return view;
    return nullptr;
}

void BM_GuideOfLargePictures(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    // Rendered once per run and served as the body of every page's reply.
    const std::string picture = devserver::renderImage({"guide", kPictureSide, kPictureSide, false});
    double peak = 0, end = 0, firstPage = 0;
    for (auto _ : state) {
        platform::testing::TestContext context;
        platform::Clock::useSystem();
        PVADatabaseManager::resetForTests();
        devserver::DevServer::Options options;
        options.dataFile = platform::Bundle::resourcesPath() + "/devserver-data.json";
        options.dayStampDigits = platform::Settings::dayStampDigits();
        options.timeZone = platform::Settings::timeZone();
        devserver::DevServer server(options);
        // Without a server no page can load, so the run is skipped rather than timed against
        // nothing.
        if (!server.start()) {
            state.SkipWithError("the local server did not start");
            break;
        }
        const std::string base = server.baseUrl();
        platform::Settings::overrideValue("api_base_url", base);
        // The image base is the same server under "img", which is why each scripted picture key
        // below starts with "img".
        platform::Settings::overrideValue("image_base_url", base + "img");
        HttpTransport::setShared(std::make_shared<CurlTransport>());
        platform::RemoteImageLoader::setShared(std::make_shared<HttpImageLoader>());

        platform::Json result = platform::Json::array();
        const auto screen = platform::Screen::main();
        // Built from the screen's pixel size, e.g. 1334 by 750 gives "@1334h_750w_2e"; each
        // picture key carries it so the key names the URL the app asks for.
        const std::string suffix = "@" + std::to_string(static_cast<int>(screen.pixelHeight())) + "h_" +
                                   std::to_string(static_cast<int>(screen.pixelWidth())) + "w_2e";
        for (int i = 0; i < count; ++i) {
            const std::string path = "/guide/" + std::to_string(i) + ".png";
            result.push_back({{"Id", i + 1}, {"Paths", path}});
            devserver::ScriptedReply reply = devserver::ScriptedReply::with(200, picture);
            reply.contentType = "image/png";
            reply.held = i == 1;  // the first page must not wait for its neighbour
            server.script().push("img" + path + suffix, reply);
        }
        // The guide's list: `count` entries with Ids from 1 and paths matching the picture keys
        // pushed above.
        server.script().push("v1/ads/getGuidingAds",
                             devserver::ScriptedReply::with(200, platform::Json{{"StatusCode", 1}, {"Result", result}}.dump()));

        platform::testing::Driver driver;
        // Timed from before launch, so the first-page time includes launch, the guide request and
        // the first picture.
        auto start = std::chrono::steady_clock::now();
        platform::Application::shared().launch(std::make_shared<AppDelegate>());
        std::shared_ptr<platform::ScrollView> pages;
        bool shown = driver.pumpUntil(
            [&] {
                pages = guidePages(driver);
                return pages && page(pages, 0) && page(pages, 0)->image();
            },
            30);
        // Taken whether or not the page showed.
        firstPage = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!shown) {
            state.SkipWithError("the first page did not show while the second was held");
            break;
        }
        // The key must equal the one pushed with `held` for page 1, or that picture never arrives.
        server.script().release("img/guide/1.png" + suffix);
        const double width = screen.width;
        // Page i sits at i screen widths, e.g. 3 × 375 = 1125 points for the fourth page; the
        // resident set is sampled after each page shows, so page 0 alone is not sampled.
        for (int i = 1; i < count; ++i) {
            pages->setContentOffset({width * i, 0}, false);
            if (!driver.pumpUntil([&] { return page(pages, i)->image() != nullptr; }, 30)) {
                // Breaks only this loop, so the teardown below still runs.
                state.SkipWithError(("page " + std::to_string(i) + " did not show").c_str());
                break;
            }
            peak = std::max(peak, bench::statusMegabytes("VmRSS"));
        }
        end = bench::statusMegabytes("VmRSS");
        platform::Application::reset();
        HttpTransport::releaseSharedConnections();
        HttpTransport::setShared(nullptr);
        server.stop();
        PVADatabaseManager::resetForTests();
    }
    state.counters["pages"] = count;
    state.counters["rss_peak_MB"] = peak;
    state.counters["rss_end_MB"] = end;
    // The high-water mark is not reset in this benchmark, so it covers the process so far,
    // including the picture rendered above.
    state.counters["rss_hwm_MB"] = bench::statusMegabytes("VmHWM");
    state.counters["first_page_ms"] = firstPage * 1000;
}
// A single iteration per page count; each iteration builds its own server, transports and app.
BENCHMARK(BM_GuideOfLargePictures)->Arg(10)->Arg(40)->Arg(150)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
