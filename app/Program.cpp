/*
 * Runs the whole app program. It parses the command line, starts the embedded dev server unless
 * --api names another, and points the settings at the resulting service URLs. It then either runs
 * a signed-login check in a throwaway data folder, or prepares the data folder, launches the
 * application and drives it through a Console fed by standard input or a script. Every exit path
 * after the server starts goes through the shutdown lambda. A signal-waiting thread and a stdin
 * thread only post empty tasks to wake the main queue. All app work stays on the main thread.
 */
#include "app/Program.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <thread>

#include "app/Console.h"
#include "devserver/DevServer.h"
#include "kit/PBLoadingView.h"
#include "kit/StringExtension.h"
#include "platform/ui/Application.h"
#include "platform/core/Bundle.h"
#include "platform/core/Foundation.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/RemoteImageLoader.h"
#include "platform/graphics/Screen.h"
#include "platform/core/Settings.h"
#include "platform/ui/Window.h"
#include "services/api/BaseAPIRequest.h"
#include "services/api/HttpImageLoader.h"
#include "services/api/HttpTransport.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kDemoMobile = "13800138000";
constexpr const char* kDemoPassword = "123456";
// These are the same four profiles the usage text and the --screen error name, and they are
// checked by exact string match.
constexpr const char* kProfiles[] = {"320x480@2", "320x568@2", "375x667@2", "414x736@3"};

// The port of an API base URL on this machine ("http://127.0.0.1:8080/"); 8080 otherwise.
int portOfBaseUrl(const std::string& url) {
    for (const char* host : {"http://127.0.0.1:", "http://localhost:"}) {
        std::string prefix = host;
        if (url.rfind(prefix, 0) == 0) return std::atoi(url.c_str() + prefix.size());
    }
    return 8080;
}

struct LoginResult {
    bool done = false;
    bool success = false;
    std::optional<platform::Error> error;
};

// Sends the demo user's login and pumps the main queue until the reply callback sets done, or
// httpTimeout()+5 seconds pass. After a timeout, done stays false.
LoginResult signedLogin() {
    LoginResult result;
    // The password goes as the 16 characters of its MD5 text that start at the fifth.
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
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern's own writable buffer is
    // passed.
    std::string pattern = (fs::temp_directory_path(ec) / "pavo-check-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    if (!made) {
        std::fprintf(stderr, "check: cannot make a temporary data folder\n");
        return 1;
    }
    platform::Paths::setDataFolder(made);

    LoginResult login = signedLogin();
    std::printf("check: signed login of the demo user: %s\n",
                login.success
                    ? "succeeded"
                    : (login.error && login.error->description ? login.error->description->c_str() : "failed"));
    // The same request signed with day-stamp digits the server does not share must be refused.
    std::string digits = platform::Settings::dayStampDigits();
    // Picks digits that differ from the current ones: "000" becomes "111" and anything else
    // becomes "000". The signature then cannot match the server's.
    platform::Settings::overrideValue("day_stamp_digits", digits == "000" ? "111" : "000");
    LoginResult wrong = signedLogin();
    // Only a reply that arrived with error code 403 counts as refused. A timeout or any other
    // error counts as not refused.
    bool refused = wrong.done && wrong.error && wrong.error->code == 403;
    std::printf("check: the same login with a wrong \"Sign\": %s\n", refused ? "refused (HTTP 403)" : "NOT refused");

    fs::remove_all(made, ec);
    // Exits 0 only when the real login succeeded and the wrong one was refused.
    return login.success && refused ? 0 : 1;
}

// Lines typed on standard input, read on a thread of their own so the main
// queue keeps running (replies, timers) while nobody types.
class LineReader {
public:
    void start() {
        // Each line read is queued. At end of input the thread marks the end and stops.
        std::thread([this] {
            std::string line;
            while (std::getline(std::cin, line)) put(line, false);
            put("", true);
        }).detach();  // blocked in a read at exit; the process ends it
    }

    // True once a line is waiting or the input has ended, which is what the interact loop waits
    // for.
    bool ready() {
        std::lock_guard lock(m_);
        return !lines_.empty() || ended_;
    }

    // The next line; none once the input has ended.
    std::optional<std::string> take() {
        std::lock_guard lock(m_);
        // interact only calls take after ready() is true, so an empty queue there means the input
        // has ended.
        if (lines_.empty()) return std::nullopt;
        std::string line = std::move(lines_.front());
        lines_.pop_front();
        return line;
    }

private:
    void put(std::string line, bool end) {
        {
            std::lock_guard lock(m_);
            if (end)
                ended_ = true;
            else
                lines_.push_back(std::move(line));
        }
        // The empty task is posted after the lock is released, so the main thread never waits on
        // m_ while handling it.
        platform::MainQueue::async([] {});  // wakes the waiting main queue
    }

    std::mutex m_;
    std::deque<std::string> lines_;
    bool ended_ = false;
};

// Set by the signal thread and read by the interact loop, hence atomic.
std::atomic<bool> interrupted{false};

void waitForSignals() {
    std::thread([] {
        sigset_t wanted;
        sigemptyset(&wanted);
        sigaddset(&wanted, SIGINT);
        sigaddset(&wanted, SIGTERM);
        int received = 0;
        // sigwait only receives these signals because runProgram blocked them in every thread
        // first. It handles the first one, then the thread ends.
        sigwait(&wanted, &received);
        interrupted = true;
        platform::MainQueue::async([] {});
    }).detach();
}

// Returns 130 after SIGINT or SIGTERM, and 0 on end of input or quit.
int interact(Console& console) {
    LineReader reader;
    reader.start();
    bool terminal = isatty(STDIN_FILENO);
    auto prompt = [terminal] {
        if (!terminal) return;
        std::cout << "pavo> " << std::flush;
    };
    prompt();
    for (;;) {
        // Each turn pumps for at most half a second. A turn that ends with nothing ready just
        // loops.
        platform::MainQueue::pumpUntil([&] { return interrupted.load() || reader.ready(); }, 0.5);
        if (interrupted) return 130;
        if (!reader.ready()) continue;
        auto line = reader.take();
        if (!line) return 0;  // end of input
        if (console.execute(*line) == Console::Outcome::Quit) return 0;
        prompt();
    }
}

}  // namespace

std::string programUsage() {
    return "usage: pavo [--api URL | --port N] [--control] [--data DIR] [--fresh] [--screen PROFILE]\n"
           "            [--script FILE] [--check]\n"
           "  --api URL         use that API server instead of the embedded one\n"
           "  --port N          the embedded server's port (0: any free one)\n"
           "  --control         offer the embedded server's control paths\n"
           "  --data DIR        the data folder (default: ~/.pavo, kept between runs)\n"
           "  --fresh           start with an empty data folder\n"
           "  --screen PROFILE  320x480@2, 320x568@2, 375x667@2 or 414x736@3\n"
           "  --script FILE     run the console commands of FILE, then exit (non-zero on a failed step)\n"
           "  --check           send one signed login to the server and exit\n";
}

// value() advances i past the consumed value. A value option given last has hasValue false, so it
// falls to the else branch and reports "needs a value".
std::optional<ProgramOptions> parseProgramOptions(const std::vector<std::string>& args, std::string& error) {
    ProgramOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        bool hasValue = i + 1 < args.size();
        auto value = [&]() -> const std::string& { return args[++i]; };
        if (arg == "--api" && hasValue) {
            options.apiUrl = value();
            if (options.apiUrl.rfind("http://", 0) != 0 && options.apiUrl.rfind("https://", 0) != 0) {
                error = "--api needs an http:// or https:// URL";
                return std::nullopt;
            }
        } else if (arg == "--port" && hasValue) {
            const std::string& text = value();
            char* end = nullptr;
            long port = std::strtol(text.c_str(), &end, 10);
            // end must reach the terminator, so "80x" and "" are refused, as is anything outside 0
            // to 65535.
            if (text.empty() || *end != '\0' || port < 0 || port > 65535) {
                error = "--port needs a number from 0 to 65535";
                return std::nullopt;
            }
            options.port = static_cast<int>(port);
        } else if (arg == "--data" && hasValue) {
            options.dataDir = value();
        } else if (arg == "--screen" && hasValue) {
            options.screen = value();
            if (std::find(std::begin(kProfiles), std::end(kProfiles), options.screen) == std::end(kProfiles)) {
                error = "--screen takes 320x480@2, 320x568@2, 375x667@2 or 414x736@3";
                return std::nullopt;
            }
        } else if (arg == "--script" && hasValue) {
            options.script = value();
        } else if (arg == "--control") {
            options.control = true;
        } else if (arg == "--fresh") {
            options.fresh = true;
        } else if (arg == "--check") {
            options.check = true;
        } else {
            bool takesValue =
                arg == "--api" || arg == "--port" || arg == "--data" || arg == "--screen" || arg == "--script";
            error = takesValue ? arg + " needs a value" : "unknown argument " + arg;
            return std::nullopt;
        }
    }
    // port is -1 unless --port was given, so port >= 0 means --port was present.
    if (!options.apiUrl.empty() && (options.port >= 0 || options.control)) {
        error = "--port and --control are for the embedded server, not with --api";
        return std::nullopt;
    }
    return options;
}

ServiceUrls serviceUrlsFor(std::string apiBase) {
    if (apiBase.empty() || apiBase.back() != '/') apiBase += '/';
    // Image paths start with "/", so the image base has no slash of its own.
    return {apiBase, apiBase + "img", apiBase + "wechat/", apiBase + "weibo/"};
}

bool emptyDataFolder(const std::string& dir, std::string& error) {
    std::error_code ec;
    fs::path path = fs::absolute(dir, ec);
    if (ec || path.empty()) {
        error = "cannot read the data folder " + dir;
        return false;
    }
    // A missing folder has nothing to empty. prepareDataFolder creates it later.
    if (!fs::exists(path, ec)) return true;
    if (!fs::is_directory(path, ec)) {
        error = dir + " is not a folder";
        return false;
    }
    bool empty = fs::is_empty(path, ec);
    // An empty folder passes without the marker. A non-empty one must hold it.
    if (!empty && !fs::exists(path / kDataFolderMarker, ec)) {
        error = "--fresh empties only a data folder pavo made; " + dir + " holds other files";
        return false;
    }
    // The marker is removed along with everything else, and prepareDataFolder writes it again.
    for (const auto& entry : fs::directory_iterator(path, ec)) {
        fs::remove_all(entry.path(), ec);
        if (ec) {
            error = "cannot empty " + dir + ": " + ec.message();
            return false;
        }
    }
    return true;
}

bool prepareDataFolder(const std::string& dir, std::string& error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir, ec)) {
        error = "cannot make the data folder " + dir;
        return false;
    }
    // Append mode creates the marker when it is missing and leaves an existing one untouched.
    std::ofstream marker(fs::path(dir) / kDataFolderMarker, std::ios::app);
    if (!marker) {
        error = "cannot write in the data folder " + dir;
        return false;
    }
    return true;
}

// Returns once `quiet` seconds pass without pump() running anything, or once `limit` seconds have
// passed in total. With the defaults, a task every 0.1 s keeps it going for the full 2 s.
void settleMainQueue(double quiet, double limit) {
    using clock = std::chrono::steady_clock;
    auto start = clock::now();
    auto lastWork = start;
    auto seconds = [](clock::duration d) { return std::chrono::duration<double>(d).count(); };
    while (seconds(clock::now() - start) < limit) {
        if (platform::MainQueue::pump()) {
            lastWork = clock::now();
            continue;
        }
        if (seconds(clock::now() - lastWork) >= quiet) return;
        // Waits up to 10 ms for new work instead of spinning.
        platform::MainQueue::pumpUntil([] { return false; }, 0.01);
    }
}

int runProgram(int argc, char** argv,
               const std::function<std::shared_ptr<platform::ApplicationDelegate>()>& makeDelegate) {
    std::string error;
    // A bad argument exits with status 2 and prints the usage.
    auto parsed = parseProgramOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!parsed) {
        std::fprintf(stderr, "pavo: %s\n%s", error.c_str(), programUsage().c_str());
        return 2;
    }
    ProgramOptions options = *parsed;

    // SIGINT and SIGTERM are taken by a waiting thread, so no handler runs inside
    // the queue; blocked before any thread starts, so every thread inherits it.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // The block has to come before waitForSignals and the server start, so that every thread
    // created afterwards inherits it.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    waitForSignals();

    platform::MainQueue::adoptCurrentThread();
    platform::Clock::useSystem();
    // Every override comes before anything reads the settings.
    if (!options.screen.empty()) platform::Settings::overrideValue("screen_profile", options.screen);

    std::unique_ptr<devserver::DevServer> server;
    std::string apiBase = options.apiUrl;
    if (apiBase.empty()) {
        devserver::DevServer::Options serverOptions;
        // Uses an explicit --port first. Otherwise --check and --script take any free port, so
        // they never clash with a running pavo. The interactive run uses the port of the
        // configured API base URL.
        int wanted = options.port >= 0                          ? options.port
                     : options.check || !options.script.empty() ? 0
                                                                : portOfBaseUrl(platform::Settings::apiBaseUrl());
        serverOptions.port = wanted;
        serverOptions.dataFile = platform::Bundle::resourcesPath() + "/devserver-data.json";
        serverOptions.dayStampDigits = platform::Settings::dayStampDigits();
        serverOptions.timeZone = platform::Settings::timeZone();
        serverOptions.control = options.control;
        server = std::make_unique<devserver::DevServer>(serverOptions);
        bool started = server->start();
        // The server is retried on port 0 only when no --port was given and a fixed port was
        // tried. An explicit port that fails is reported as it is.
        if (!started && options.port < 0 && wanted != 0) {
            // The usual port is taken (another pavo?): any free one will do.
            serverOptions.port = 0;
            server = std::make_unique<devserver::DevServer>(serverOptions);
            started = server->start();
        }
        if (!started) {
            std::fprintf(stderr, "pavo: cannot start the local API server on 127.0.0.1:%d (port in use?)\n", wanted);
            return 1;
        }
        apiBase = server->baseUrl();
    }
    ServiceUrls urls = serviceUrlsFor(apiBase);
    // All four overrides precede validate(), which checks the final values.
    platform::Settings::overrideValue("api_base_url", urls.api);
    platform::Settings::overrideValue("image_base_url", urls.images);
    platform::Settings::overrideValue("wechat_api_base_url", urls.wechat);
    platform::Settings::overrideValue("weibo_api_base_url", urls.weibo);
    if (auto problem = platform::Settings::validate()) {
        std::fprintf(stderr, "pavo: %s\n", problem->c_str());
        return 1;
    }
    platform::RemoteImageLoader::setShared(std::make_shared<HttpImageLoader>());
    auto shutdown = [&server] {
        // The screens go first, while the platform they unhook from still
        // exists; then the client lets go of its connections, so the server's
        // stop has none to wait out.
        platform::Application::reset();
        platform::MainQueue::reset();
        HttpTransport::releaseSharedConnections();
        if (server) server->stop();
    };

    // The check uses its own temporary data folder, so it returns before the data folder below is
    // touched.
    if (options.check) {
        std::printf("pavo: API server on %s\n", urls.api.c_str());
        int status = runCheck();
        shutdown();
        return status;
    }

    // The default folder is read from Paths before setDataFolder replaces it.
    std::string dataDir = options.dataDir.empty() ? platform::Paths::dataFolder() : options.dataDir;
    // When --fresh fails, the short-circuit skips prepareDataFolder and the error from emptying is
    // printed.
    if ((options.fresh && !emptyDataFolder(dataDir, error)) || !prepareDataFolder(dataDir, error)) {
        std::fprintf(stderr, "pavo: %s\n", error.c_str());
        shutdown();
        return 1;
    }
    platform::Paths::setDataFolder(dataDir);

    std::printf("pavo: API server on %s%s; data in %s; screen %s.\n", urls.api.c_str(),
                server ? (options.control ? " (embedded, control paths on)" : " (embedded)") : "", dataDir.c_str(),
                platform::Screen::main().name().c_str());
    // The demo credentials are printed only for the embedded server, since another server may not
    // know them.
    if (server) std::printf("pavo: demo user %s, password %s.\n", kDemoMobile, kDemoPassword);

    auto delegate = makeDelegate ? makeDelegate() : nullptr;
    if (!delegate) {
        std::fprintf(stderr, "pavo: no application delegate\n");
        shutdown();
        return 1;
    }
    platform::Application::shared().launch(delegate);
    // The first screen comes to rest before the console prints or touches it.
    settleMainQueue();

    Console::Options consoleOptions;
    consoleOptions.settle = [] {
        settleMainQueue();
        // As a person would, the next step waits while the loading overlay
        // spins (work on the background queue leaves the main queue idle).
        auto overlayShown = [] {
            auto window = platform::Application::shared().keyWindow();
            return window && window->viewWithTag(PBLoadingView::kTag);
        };
        // The overlay is waited out for at most httpTimeout()+1 seconds, in short settles (0.05 s
        // quiet, 0.5 s limit), so it is polled often.
        auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration<double>(platform::Settings::httpTimeout() + 1);
        while (overlayShown() && std::chrono::steady_clock::now() < deadline) settleMainQueue(0.05, 0.5);
    };
    // expect waits as long as one HTTP request may take.
    consoleOptions.expectTimeout = platform::Settings::httpTimeout();
    int status = 0;
    if (!options.script.empty()) {
        std::ifstream in(options.script);
        if (!in) {
            std::fprintf(stderr, "pavo: cannot read the script %s\n", options.script.c_str());
            // An unreadable script exits with 2, the same status as a bad argument.
            status = 2;
        } else {
            consoleOptions.printScreenAfterEach = false;
            Console console(std::cout, consoleOptions);
            status = console.runScript(in, options.script);
            std::cout << (status == 0 ? "pavo: script passed.\n" : "pavo: script FAILED.\n");
        }
    } else {
        Console console(std::cout, consoleOptions);
        std::cout << "Type help for the commands, quit to leave.\n";
        // Prints the first screen before the first prompt.
        console.execute("screen");
        status = interact(console);
    }
    // Output is flushed before shutdown tears down the application and the server.
    std::cout.flush();
    shutdown();
    return status;
}
