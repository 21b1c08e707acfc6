// pavo-devserver: the local API server on its own, until interrupted.
//
//   pavo-devserver [--port N] [--data FILE] [--resources DIR] [--control]
//
// The day-stamp digits and the time zone come from the bundle's settings.json
// (PAVO_DAY_STAMP_DIGITS and PAVO_TIME_ZONE override them), as for the app.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "devserver/DevServer.h"

namespace {

// The environment variable wins. Otherwise "resources" next to the executable, found through the
// Linux /proc/self/exe link, or the relative path "resources" if that link cannot be read.
std::string defaultResources() {
    if (const char* env = std::getenv("PAVO_RESOURCES_DIR")) return env;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("resources") : (exe.parent_path() / "resources").string();
}

std::string setting(const nlohmann::json& file, const char* key, const char* env) {
    // A set environment variable overrides the file even when it is empty.
    if (const char* value = std::getenv(env)) return value;
    auto it = file.find(key);
    if (it == file.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    // Integer values become their decimal text; any other type gives an empty setting.
    if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
    return {};
}

nlohmann::json readSettings(const std::string& resources) {
    std::ifstream in(resources + "/settings.json", std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    // Parsing without exceptions: a missing, unreadable or malformed file ends up as an empty
    // object.
    auto parsed = nlohmann::json::parse(buf.str(), nullptr, false);
    return parsed.is_object() ? parsed : nlohmann::json::object();
}

int usage() {
    std::fprintf(stderr, "usage: pavo-devserver [--port N] [--data FILE] [--resources DIR] [--control]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    devserver::DevServer::Options options;
    options.port = 8080;
    std::string resources = defaultResources();
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option that needs a value but comes last falls through to usage.
        bool hasValue = i + 1 < argc;
        if (arg == "--port" && hasValue)
            options.port = std::atoi(argv[++i]);
        else if (arg == "--data" && hasValue)
            options.dataFile = argv[++i];
        else if (arg == "--resources" && hasValue)
            resources = argv[++i];
        else if (arg == "--control")
            options.control = true;
        else
            return usage();
    }
    if (options.port <= 0 || options.port > 65535) return usage();
    auto settings = readSettings(resources);
    options.dayStampDigits = setting(settings, "day_stamp_digits", "PAVO_DAY_STAMP_DIGITS");
    options.timeZone = setting(settings, "time_zone", "PAVO_TIME_ZONE");
    // An empty zone, including one set empty through PAVO_TIME_ZONE, becomes Asia/Shanghai.
    if (options.timeZone.empty()) options.timeZone = "Asia/Shanghai";
    if (options.dataFile.empty()) options.dataFile = resources + "/devserver-data.json";

    // Signals are taken by sigwait below, not by a handler.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Blocked before the server starts, so threads it creates inherit the mask and only sigwait
    // receives these signals.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    devserver::DevServer server(options);
    if (!server.start()) {
        std::fprintf(stderr, "pavo-devserver: cannot listen on 127.0.0.1:%d\n", options.port);
        return 1;
    }
    std::printf("pavo-devserver: local API server on %s (data %s; control paths %s). Ctrl-C stops it.\n",
                server.baseUrl().c_str(), options.dataFile.c_str(), options.control ? "on" : "off");
    std::fflush(stdout);
    int received = 0;
    // Returns on the first SIGINT or SIGTERM, then the server is stopped before exit.
    sigwait(&signals, &received);
    server.stop();
    std::printf("pavo-devserver: stopped.\n");
    return 0;
}
