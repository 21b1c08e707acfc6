#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "services/api/HttpOperation.h"

// A request as a transport sends it.
struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;  // sent in this order; an empty value is sent empty
    double timeout = 25;                                       // seconds without a byte of answer
    double totalTimeout = 60;                                  // seconds for the whole transfer
};

// How a transfer ended. Only a received reply carries a status and a body.
struct HttpResponse {
    enum class Outcome { Received, TimedOut, NoConnection, Cancelled };
    Outcome outcome = Outcome::NoConnection;
    long status = 0;
    std::string body;
};

// Moves requests over HTTP off the main thread.
class HttpTransport {
public:
    using Handler = std::function<void(HttpResponse)>;

    virtual ~HttpTransport() = default;
    // Starts the transfer and returns at once. `handler` runs exactly once, on
    // the main queue and never inside this call.
    virtual std::shared_ptr<HttpOperation> start(HttpRequest request, Handler handler) = 0;
    // Lets go of the connections kept open between requests, so a server being
    // stopped has none to wait for. Transfers may still start afterwards.
    virtual void releaseConnections() {}

    // The process's transport: libcurl unless one was installed.
    static std::shared_ptr<HttpTransport> shared();
    // Installs a transport (tests: a scripted one, or a fresh libcurl one);
    // nullptr goes back to the default.
    static void setShared(std::shared_ptr<HttpTransport> transport);
    // releaseConnections on the installed and the default transport, where made;
    // makes none.
    static void releaseSharedConnections();
};
