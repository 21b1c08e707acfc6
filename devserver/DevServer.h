#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devserver/DemoData.h"
#include "devserver/ReplyScript.h"
#include "devserver/TokenStore.h"

namespace devserver {

struct ServerState;

// A request as the server received it; header names in lower case.
struct ReceivedRequest {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> params;
    std::map<std::string, std::string> headers;
};

// The local API server: GET requests on 127.0.0.1, each signed in its "Sign"
// header, answered with the app's JSON envelope. Tests run it in their own
// process and script it through script() and tokens(); run alone it is
// scriptable through the control paths (ControlCommands.h).
class DevServer {
public:
    struct Options {
        std::string host = "127.0.0.1";
        int port = 0;  // 0: any free port
        std::string dataFile;
        std::string dayStampDigits;
        std::string timeZone = "Asia/Shanghai";
        // The moment the day stamp is checked against (seconds since 1970);
        // the system clock when empty.
        std::function<double()> clock;
        bool control = false;  // offer the control paths
    };

    explicit DevServer(Options options);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Binds and starts serving on its own threads; false when the port is taken.
    bool start();
    // Lets held replies go, stops serving and waits for the server's threads.
    void stop();
    int port() const;
    std::string baseUrl() const;  // "http://127.0.0.1:<port>/"

    ReplyScript& script();
    TokenStore& tokens();
    DemoData& data();
    ServerState& state();

    // The most recent requests (up to a few hundred), oldest first.
    std::vector<ReceivedRequest> received() const;
    std::optional<ReceivedRequest> lastReceived(const std::string& path) const;
    size_t receivedCount(const std::string& path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace devserver
