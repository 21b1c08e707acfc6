// A signed GET through BaseAPIRequest, timed from the call to its completion on
// the main queue, against a bare libcurl GET of the same URL with the same
// headers to the same local server; then both with 8 requests in flight.
// Prints the ratio of the single-request times at the end, and the same ratio
// measured alternately (a round of each in turn) so a machine whose speed
// drifts still gives a fair figure. The bare handles stay open for the whole
// run, so their connections are kept alive across batches.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "devserver/DevServer.h"
#include "kit/StringExtension.h"
#include "platform/core/Bundle.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Settings.h"
#include "platform/testing/TestContext.h"
#include "services/api/BaseAPIRequest.h"
#include "services/api/CurlTransport.h"
#include "services/api/HttpTransport.h"
#include "services/api/ScriptedTransport.h"
#include "services/records/PVADatabaseManager.h"
#include "services/records/UserInfo.h"

namespace {

const std::string kPath = "v1/user/getUserCoins";
constexpr int kInFlight = 8;
constexpr int kBatch = 64;

size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

// One run: the local server, the demo user logged in over the real client, and
// the exact request (URL and headers) that the client sends, for the bare GET.
struct Fixture {
    platform::testing::TestContext context;
    std::unique_ptr<devserver::DevServer> server;
    std::shared_ptr<CurlTransport> transport = std::make_shared<CurlTransport>();
    APIParameters parameters = {{"uid", "10001"}};
    HttpRequest request;

    Fixture() {
        PVADatabaseManager::resetForTests();
        devserver::DevServer::Options options;
        options.dataFile = platform::Bundle::resourcesPath() + "/devserver-data.json";
        options.dayStampDigits = platform::Settings::dayStampDigits();
        options.timeZone = platform::Settings::timeZone();
        options.clock = [] { return platform::Clock::now(); };
        server = std::make_unique<devserver::DevServer>(options);
        server->start();
        platform::Settings::overrideValue("api_base_url", server->baseUrl());
        HttpTransport::setShared(transport);
        logIn();
        request = capturedRequest();
    }
    ~Fixture() {
        HttpTransport::setShared(nullptr);
        transport.reset();
        server->stop();
        PVADatabaseManager::resetForTests();
    }

    void logIn() {
        bool done = false;
        BaseAPIRequest::sharedInstance()->requestWithPath(
            "v1/user/login", "GET", {{"userName", "13800138000"}, {"password", MD5("123456").substr(4, 16)}},
            [&done](bool, std::optional<platform::Json> reply, std::optional<platform::Error>) {
                if (reply)
                    if (auto user = UserInfo::initByDictionary(*reply)) user->saveItem();
                done = true;
            });
        platform::MainQueue::pumpUntil([&done] { return done; });
    }

    HttpRequest capturedRequest() {
        auto scripted = std::make_shared<ScriptedTransport>();
        HttpTransport::setShared(scripted);
        BaseAPIRequest::sharedInstance()->requestWithPath(kPath, "GET", parameters, nullptr);
        HttpRequest captured = scripted->pending().front();
        HttpTransport::setShared(transport);
        return captured;
    }

    // Starts one signed request whose completion counts into `finished`.
    void start(int& finished, int& started, int total) {
        ++started;
        BaseAPIRequest::sharedInstance()->requestWithPath(
            kPath, "GET", parameters,
            [this, &finished, &started, total](bool success, std::optional<platform::Json>,
                                               std::optional<platform::Error>) {
                if (!success) std::fprintf(stderr, "request failed\n");
                ++finished;
                if (started < total) start(finished, started, total);
            });
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

CURL* bareHandle(const HttpRequest& request, curl_slist** headers) {
    CURL* easy = curl_easy_init();
    for (const auto& [name, value] : request.headers)
        *headers = curl_slist_append(*headers, (name + (value.empty() ? ";" : ": " + value)).c_str());
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, *headers);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard);
    return easy;
}

void BM_SignedRequest(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        int finished = 0, started = 0;
        f.start(finished, started, 1);
        platform::MainQueue::pumpUntil([&finished] { return finished == 1; });
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SignedRequest)->UseRealTime();

// Bare handles made once for the run: each keeps its connection alive.
struct BareClients {
    std::vector<curl_slist*> headers;
    std::vector<CURL*> handles;
    CURLM* multi = curl_multi_init();

    explicit BareClients(const HttpRequest& request) : headers(kInFlight + 1, nullptr) {
        for (int i = 0; i <= kInFlight; ++i) handles.push_back(bareHandle(request, &headers[i]));
    }
    ~BareClients() {
        for (size_t i = 0; i < handles.size(); ++i) {
            curl_easy_cleanup(handles[i]);
            curl_slist_free_all(headers[i]);
        }
        curl_multi_cleanup(multi);
    }
    CURL* single() { return handles.back(); }
};

BareClients& bareClients() {
    static BareClients clients(fixture().request);
    return clients;
}

void BM_BareCurlGet(benchmark::State& state) {
    CURL* easy = bareClients().single();
    for (auto _ : state) {
        if (curl_easy_perform(easy) != CURLE_OK) state.SkipWithError("bare GET failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareCurlGet)->UseRealTime();

void BM_SignedRequest8InFlight(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        int finished = 0, started = 0;
        for (int i = 0; i < kInFlight; ++i) f.start(finished, started, kBatch);
        platform::MainQueue::pumpUntil([&finished] { return finished == kBatch; });
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_SignedRequest8InFlight)->UseRealTime();

void BM_BareCurlGet8InFlight(benchmark::State& state) {
    auto& clients = bareClients();
    CURLM* multi = clients.multi;
    for (auto _ : state) {
        int started = 0, finished = 0;
        for (int i = 0; i < kInFlight; ++i) {
            CURL* h = clients.handles[i];
            curl_multi_add_handle(multi, h);
            ++started;
        }
        while (finished < kBatch) {
            int running = 0;
            curl_multi_perform(multi, &running);
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
                if (msg->msg != CURLMSG_DONE) continue;
                CURL* h = msg->easy_handle;
                curl_multi_remove_handle(multi, h);
                ++finished;
                if (started < kBatch) {
                    curl_multi_add_handle(multi, h);
                    ++started;
                }
            }
            if (finished < kBatch) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_BareCurlGet8InFlight)->UseRealTime();

// Where the time of a signed request goes: building its headers (device facts,
// the login token from the database, the signature) and the transport's round
// trip alone, from start to handler on the main queue.
void BM_BuildHeaders(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        HttpRequest request;
        BaseAPIRequest::sharedInstance()->addHTTPHeaders(request, f.parameters);
        benchmark::DoNotOptimize(request);
    }
}
BENCHMARK(BM_BuildHeaders);

void BM_TransportRoundTrip(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        bool done = false;
        f.transport->start(f.request, [&done](HttpResponse) { done = true; });
        platform::MainQueue::pumpUntil([&done] { return done; });
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TransportRoundTrip)->UseRealTime();

// Keeps each benchmark's time per request so the ratio can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                perRequest[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> perRequest;
};

// Signed and bare in turn, a round of each, so both see the same machine:
// the ratio of each round's pair, then the minimum and median over the rounds.
void printAlternatingRatio(int rounds, int perRound) {
    auto& f = fixture();
    CURL* easy = bareClients().single();
    using Clock = std::chrono::steady_clock;
    std::vector<double> ratios, signedTimes, bareTimes;
    for (int round = 0; round < rounds; ++round) {
        auto t0 = Clock::now();
        for (int i = 0; i < perRound; ++i) {
            int finished = 0, started = 0;
            f.start(finished, started, 1);
            platform::MainQueue::pumpUntil([&finished] { return finished == 1; });
        }
        auto t1 = Clock::now();
        for (int i = 0; i < perRound; ++i) curl_easy_perform(easy);
        auto t2 = Clock::now();
        double signedUs = std::chrono::duration<double, std::micro>(t1 - t0).count() / perRound;
        double bareUs = std::chrono::duration<double, std::micro>(t2 - t1).count() / perRound;
        signedTimes.push_back(signedUs);
        bareTimes.push_back(bareUs);
        ratios.push_back(signedUs / bareUs);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("signed / bare, alternating, %d rounds of %d: min %.2fx, median %.2fx (median %.1f us vs %.1f us)\n",
                rounds, perRound, *std::min_element(ratios.begin(), ratios.end()), median(ratios),
                median(signedTimes), median(bareTimes));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.perRequest;
    if (t.count("BM_SignedRequest/real_time") && t.count("BM_BareCurlGet/real_time") &&
        t["BM_BareCurlGet/real_time"] > 0)
        std::printf("\nsigned request / bare GET: %.2fx (%.1f us vs %.1f us)\n",
                    t["BM_SignedRequest/real_time"] / t["BM_BareCurlGet/real_time"],
                    t["BM_SignedRequest/real_time"] * 1e6, t["BM_BareCurlGet/real_time"] * 1e6);
    if (t.count("BM_SignedRequest8InFlight/real_time") && t["BM_SignedRequest8InFlight/real_time"] > 0)
        std::printf("signed requests with %d in flight: %.0f requests/s\n", kInFlight,
                    kBatch / t["BM_SignedRequest8InFlight/real_time"]);
    if (t.count("BM_BareCurlGet8InFlight/real_time") && t["BM_BareCurlGet8InFlight/real_time"] > 0)
        std::printf("bare GETs with %d in flight: %.0f requests/s\n", kInFlight,
                    kBatch / t["BM_BareCurlGet8InFlight/real_time"]);
    if (t.count("BM_TransportRoundTrip/real_time") && t.count("BM_BareCurlGet/real_time"))
        std::printf("transport round trip / bare GET: %.2fx\n",
                    t["BM_TransportRoundTrip/real_time"] / t["BM_BareCurlGet/real_time"]);
    printAlternatingRatio(41, 100);
    benchmark::Shutdown();
    return 0;
}
