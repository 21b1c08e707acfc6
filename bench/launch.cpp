// Cold launch of the app against the local server, timed from the launch call
// to the first interactive screen: the tab bar under the side menu, reached the
// way a person does (wait for the guide pages, page to the last, tap enter),
// without the time the paging itself takes.
// Once with a fresh data folder (the seed database is copied first), once
// with the database of an earlier run, and once with a database holding
// 10,000 push messages. Beside them, the floor: one opening of the encrypted
// database (its key derivation), the integrity check the open runs on the
// database of 10,000 messages, and one bare libcurl request of the guide pages
// to the same server.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "devserver/DayStamp.h"
#include "devserver/DevServer.h"
#include "devserver/Digest.h"
#include "platform/ui/Application.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/RemoteImageLoader.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/core/Settings.h"
#include "platform/testing/Driver.h"
#include "platform/testing/TestContext.h"
#include "services/api/CurlTransport.h"
#include "services/api/HttpImageLoader.h"
#include "services/api/HttpTransport.h"
#include "services/records/MessageInfo.h"
#include "services/records/PVADatabaseManager.h"
#include "services/records/PVADatabaseSession.h"
#include "services/records/SqlCipher.h"

namespace fs = std::filesystem;

namespace {

devserver::DevServer& server() {
    static devserver::DevServer* s = [] {
        devserver::DevServer::Options options;
        options.dataFile = platform::Bundle::resourcesPath() + "/devserver-data.json";
        options.dayStampDigits = platform::Settings::dayStampDigits();
        options.timeZone = platform::Settings::timeZone();
        auto* made = new devserver::DevServer(options);  // lives for the whole run
        if (!made->start()) std::fprintf(stderr, "launch bench: the local server did not start\n");
        return made;
    }();
    return *s;
}

// A data folder kept across launches, for the existing-database case.
std::string keptDataFolder() {
    static std::string folder = [] {
        std::string pattern = (fs::temp_directory_path() / "pavo-launch-XXXXXX").string();
        return std::string(mkdtemp(pattern.data()));
    }();
    return folder;
}

// A data folder whose database holds 10,000 push messages, written once.
std::string messagesDataFolder() {
    static std::string folder = [] {
        std::string pattern = (fs::temp_directory_path() / "pavo-messages-XXXXXX").string();
        std::string made = mkdtemp(pattern.data());
        platform::testing::TestContext context;
        platform::Paths::setDataFolder(made);
        PVADatabaseManager::resetForTests();
        MessageInfo creates;  // the message table
        PVADatabaseSession session;
        sqlite3_exec(session.handle(), "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 0; i < 10000; ++i) {
            MessageInfo message;
            message.mMsgId = "msg-" + std::to_string(i);
            message.mTitle = "消息 " + std::to_string(i);
            message.mContent = "点赞送金币，分享再得积分：本周活动详情请见活动页面。";
            char time[32];
            std::snprintf(time, sizeof time, "2015-%02d-%02d %02d:%02d:%02d", 1 + i % 12, 1 + i % 28, i % 24,
                          (i / 24) % 60, i % 60);
            message.mTime = time;
            message.saveItem();
        }
        sqlite3_exec(session.handle(), "COMMIT", nullptr, nullptr, nullptr);
        return made;
    }();
    PVADatabaseManager::resetForTests();
    return folder;
}

// What the program does before it launches the app.
void pointAppAtServer() {
    platform::Clock::useSystem();
    PVADatabaseManager::resetForTests();
    std::string base = server().baseUrl();
    platform::Settings::overrideValue("api_base_url", base);
    platform::Settings::overrideValue("image_base_url", base + "img");
    platform::Settings::overrideValue("wechat_api_base_url", base + "wechat/");
    HttpTransport::setShared(std::make_shared<CurlTransport>());
    platform::RemoteImageLoader::setShared(std::make_shared<HttpImageLoader>());
}

std::shared_ptr<platform::Button> enterButton(platform::testing::Driver& driver) {
    for (auto& button : driver.findAll<platform::Button>())
        if (button->describeState().find("image=点击进入.png") != std::string::npos) return button;
    return nullptr;
}

std::shared_ptr<platform::ScrollView> guidePages(platform::testing::Driver& driver) {
    double width = platform::Screen::main().width;
    for (auto& sv : driver.findAll<platform::ScrollView>())
        if (sv->isPagingEnabled() && sv->contentSize().width > width * 1.5) return sv;
    return nullptr;
}

// Launch to the tab bar; false when a step did not come. The seconds counted
// leave out the paging itself (the person's swipes and the pages settling):
// launch to the guide pages showing, plus the enter tap to the tab bar.
bool launchToTabBar(platform::testing::Driver& driver, double& seconds) {
    using clock = std::chrono::steady_clock;
    auto since = [](clock::time_point from) { return std::chrono::duration<double>(clock::now() - from).count(); };
    auto start = clock::now();
    platform::Application::shared().launch(std::make_shared<AppDelegate>());
    if (!driver.pumpUntil([&] { return guidePages(driver) != nullptr; }, 30)) return false;
    seconds = since(start);
    auto pages = guidePages(driver);
    double width = platform::Screen::main().width;
    while (pages->contentOffset().x + width < pages->contentSize().width - 1) {
        double before = pages->contentOffset().x;
        driver.scroll(pages, {-0.6 * width, 0});
        driver.pumpUntil([&] { return !pages->isDecelerating(); }, 5);
        if (pages->contentOffset().x <= before) return false;
    }
    if (!driver.pumpUntil([&] { return enterButton(driver) && driver.isVisible(*enterButton(driver)); }, 5))
        return false;
    auto enter = clock::now();
    if (!driver.tap(enterButton(driver))) return false;
    bool reached = driver.pumpUntil([&] { return driver.findByClass("PVATabBarView") != nullptr; }, 5);
    seconds += since(enter);
    return reached;
}

// `folder` gives the data folder of an earlier run; none: a fresh one.
void launchBench(benchmark::State& state, std::string (*folder)()) {
    for (auto _ : state) {
        platform::testing::TestContext context;
        if (folder) platform::Paths::setDataFolder(folder());
        pointAppAtServer();
        platform::testing::Driver driver;
        double seconds = 0;
        bool reached = launchToTabBar(driver, seconds);
        state.SetIterationTime(seconds);
        if (!reached) {
            state.SkipWithError(("the tab bar did not come: " + driver.lastFailure()).c_str());
            break;
        }
        PVADatabaseManager::resetForTests();
        HttpTransport::setShared(nullptr);
    }
}

void BM_ColdLaunchFreshDatabase(benchmark::State& state) { launchBench(state, nullptr); }
BENCHMARK(BM_ColdLaunchFreshDatabase)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ColdLaunchExistingDatabase(benchmark::State& state) {
    {
        // One launch first, so the kept folder holds a database of an earlier run.
        platform::testing::TestContext context;
        platform::Paths::setDataFolder(keptDataFolder());
        pointAppAtServer();
        platform::testing::Driver driver;
        double seconds = 0;
        launchToTabBar(driver, seconds);
        PVADatabaseManager::resetForTests();
        HttpTransport::setShared(nullptr);
    }
    launchBench(state, keptDataFolder);
}
BENCHMARK(BM_ColdLaunchExistingDatabase)->UseManualTime()->Unit(benchmark::kMillisecond);

// The open checks the file's integrity; this is where that costs most.
void BM_ColdLaunchWith10000Messages(benchmark::State& state) {
    messagesDataFolder();
    launchBench(state, messagesDataFolder);
}
BENCHMARK(BM_ColdLaunchWith10000Messages)->UseManualTime()->Unit(benchmark::kMillisecond);

// The integrity check alone on that database, as the open runs it: its share
// of the launch above.
void BM_QuickCheckOf10000Messages(benchmark::State& state) {
    const std::string path = messagesDataFolder() + "/Documents/" + PVADatabaseManager::kFileName;
    platform::testing::TestContext context;
    const std::string key = platform::Settings::databaseKey();
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_key(db, key.data(), static_cast<int>(key.size()));
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);  // the key's derivation
        state.ResumeTiming();
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &stmt, nullptr);
        const unsigned char* answer = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_text(stmt, 0) : nullptr;
        bool sound = answer && std::string(reinterpret_cast<const char*>(answer)) == "ok";
        sqlite3_finalize(stmt);
        state.PauseTiming();
        sqlite3_close(db);
        if (!sound) state.SkipWithError("the database of 10,000 messages did not check sound");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QuickCheckOf10000Messages)->Iterations(30)->Unit(benchmark::kMillisecond);

// The floor of every launch: opening the encrypted database derives its key.
void BM_DatabaseKeyDerivation(benchmark::State& state) {
    platform::testing::TestContext context;
    PVADatabaseManager::resetForTests();
    if (!PVADatabaseManager::prepareDB()) state.SkipWithError("no seed database");
    for (auto _ : state) {
        PVADatabaseManager::resetForTests();
        if (!PVADatabaseManager::startDB()) state.SkipWithError("the database did not open");
        PVADatabaseManager::endDB();
    }
    PVADatabaseManager::resetForTests();
}
BENCHMARK(BM_DatabaseKeyDerivation)->Unit(benchmark::kMillisecond);

size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

// The guide pages with the client out of the way: a fresh connection each
// time, as the launch's first request has.
void BM_BareGuideRequest(benchmark::State& state) {
    std::string url = server().baseUrl() + "v1/ads/getGuidingAds";
    // Signed as the app signs a request without parameters or token.
    std::string uuid = "0123456789ABCDEF0123456789ABCDEF";
    double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::string stamp = devserver::dayStamp(now, platform::Settings::timeZone(), platform::Settings::dayStampDigits());
    curl_slist* headers =
        curl_slist_append(nullptr, ("Sign: " + devserver::sha1Hex(stamp + "##" + uuid) + "@" + uuid).c_str());
    headers = curl_slist_append(headers, "Authorization;");
    for (auto _ : state) {
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard);
        if (curl_easy_perform(easy) != CURLE_OK) state.SkipWithError("bare GET failed");
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        if (status != 200) state.SkipWithError("the server refused the bare GET");
        curl_easy_cleanup(easy);
    }
    curl_slist_free_all(headers);
}
BENCHMARK(BM_BareGuideRequest)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
