// pavo: until the app's launch is built, the program starts the embedded local
// API server and serves it until interrupted.
//
//   pavo [--port N] [--control] [--check]
//
// --port     the server's port (default: the port of the API base URL setting;
//            with --check, any free port)
// --control  offer the server's control paths (scripted replies, token expiry)
// --check    start, send one signed login through the app's API client, report
//            and exit: 0 when the login succeeded and a wrongly signed one was refused

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "devserver/DevServer.h"
#include "kit/StringExtension.h"
#include "platform/Bundle.h"
#include "platform/Foundation.h"
#include "platform/MainQueue.h"
#include "platform/RemoteImageLoader.h"
#include "platform/Settings.h"
#include "services/api/BaseAPIRequest.h"
#include "services/api/HttpImageLoader.h"

namespace {

constexpr const char* kDemoMobile = "13800138000";
constexpr const char* kDemoPassword = "123456";

struct Options {
    int port = -1;
    bool control = false;
    bool check = false;
};

// The port of an API base URL on this machine ("http://127.0.0.1:8080/"); 8080 otherwise.
int portOfBaseUrl(const std::string& url) {
    for (const char* host : {"http://127.0.0.1:", "http://localhost:"}) {
        std::string prefix = host;
        if (url.rfind(prefix, 0) == 0) return std::atoi(url.c_str() + prefix.size());
    }
    return 8080;
}

struct Result {
    bool done = false;
    bool success = false;
    std::optional<platform::Error> error;
};

Result signedLogin() {
    Result result;
    APIParameters parameters = {{"userName", kDemoMobile}, {"password", MD5(kDemoPassword).substr(4, 16)}};
    BaseAPIRequest::sharedInstance()->requestWithPath(
        "v1/user/login", "GET", parameters,
        [&result](bool success, std::optional<platform::Json>, std::optional<platform::Error> error) {
            result = {true, success, std::move(error)};
        });
    platform::MainQueue::pumpUntil([&result] { return result.done; }, platform::Settings::httpTimeout() + 5);
    return result;
}

int runCheck() {
    // A throwaway data folder: the check starts logged out and leaves nothing behind.
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "pavo-check-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    if (!made) {
        std::fprintf(stderr, "check: cannot make a temporary data folder\n");
        return 1;
    }
    platform::Paths::setDataFolder(made);

    Result login = signedLogin();
    std::printf("check: signed login of the demo user: %s\n",
                login.success
                    ? "succeeded"
                    : (login.error && login.error->description ? login.error->description->c_str() : "failed"));
    // The same request signed with day-stamp digits the server does not share must be refused.
    std::string digits = platform::Settings::dayStampDigits();
    platform::Settings::overrideValue("day_stamp_digits", digits == "000" ? "111" : "000");
    Result wrong = signedLogin();
    bool refused = wrong.done && wrong.error && wrong.error->code == 403;
    std::printf("check: the same login with a wrong \"Sign\": %s\n", refused ? "refused (HTTP 403)" : "NOT refused");

    std::filesystem::remove_all(made, ec);
    return login.success && refused ? 0 : 1;
}

int usage() {
    std::fprintf(stderr, "usage: pavo [--port N] [--control] [--check]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc)
            options.port = std::atoi(argv[++i]);
        else if (arg == "--control")
            options.control = true;
        else if (arg == "--check")
            options.check = true;
        else
            return usage();
    }
    if (options.port < 0) options.port = options.check ? 0 : portOfBaseUrl(platform::Settings::apiBaseUrl());
    if (options.port > 65535) return usage();

    // SIGINT and SIGTERM are taken by a waiting thread, so no handler runs inside the queue.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    platform::MainQueue::adoptCurrentThread();
    devserver::DevServer::Options serverOptions;
    serverOptions.port = options.port;
    serverOptions.dataFile = platform::Bundle::resourcesPath() + "/devserver-data.json";
    serverOptions.dayStampDigits = platform::Settings::dayStampDigits();
    serverOptions.timeZone = platform::Settings::timeZone();
    serverOptions.control = options.control;
    devserver::DevServer server(serverOptions);
    if (!server.start()) {
        std::fprintf(stderr, "pavo: cannot start the local API server on 127.0.0.1:%d (port in use?)\n", options.port);
        return 1;
    }
    platform::Settings::overrideValue("api_base_url", server.baseUrl());
    platform::RemoteImageLoader::setShared(std::make_shared<HttpImageLoader>());

    if (options.check) {
        std::printf("pavo: local API server on %s\n", server.baseUrl().c_str());
        int status = runCheck();
        server.stop();
        return status;
    }

    std::printf(
        "pavo: the app's launch is not built yet.\n"
        "pavo: started the local API server on %s (GET only, signed requests; control paths %s).\n"
        "pavo: demo user %s (resources/devserver-data.json). Ctrl-C stops it.\n",
        server.baseUrl().c_str(), options.control ? "on" : "off", kDemoMobile);
    std::fflush(stdout);
    std::thread waiter([] {
        sigset_t wanted;
        sigemptyset(&wanted);
        sigaddset(&wanted, SIGINT);
        sigaddset(&wanted, SIGTERM);
        int received = 0;
        sigwait(&wanted, &received);
        platform::MainQueue::quit();
    });
    platform::MainQueue::run();
    waiter.join();
    server.stop();
    std::printf("pavo: stopped.\n");
    return 0;
}
