#pragma once

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Foundation.h"
#include "services/api/HttpTransport.h"

// A transport for screen tests: it holds every request it is given until the
// test answers it (a reply with any status and body, a time-out, no
// connection), so the test decides when and how each request ends. Requests are
// found by their API path ("v1/user/login"), the URL after the API base URL.
// Make it with std::make_shared: cancelling reaches it through a weak reference.
class ScriptedTransport : public HttpTransport, public std::enable_shared_from_this<ScriptedTransport> {
public:
    std::shared_ptr<HttpOperation> start(HttpRequest request, Handler handler) override;

    // Requests still waiting for an answer, oldest first.
    std::vector<HttpRequest> pending() const;
    bool hasPending(const std::string& path) const;
    // The oldest waiting request of that path.
    std::optional<HttpRequest> pendingRequest(const std::string& path) const;
    // Every request started, answered or not, oldest first.
    std::vector<HttpRequest> history() const;
    size_t cancelledCount() const;

    // Answers the oldest waiting request of `path`; false when there is none.
    bool reply(const std::string& path, long status, std::string body);
    bool replyJson(const std::string& path, const platform::Json& body, long status = 200);
    bool timeOut(const std::string& path);
    bool failConnection(const std::string& path);

    // The API path of a request's URL, and its query decoded into parameters.
    static std::string pathOf(const HttpRequest& request);
    static std::map<std::string, std::string> parametersOf(const HttpRequest& request);
    // A header's value; none when the request does not carry it.
    static std::optional<std::string> headerOf(const HttpRequest& request, const std::string& name);

private:
    struct Waiting {
        uint64_t id;
        HttpRequest request;
        Handler handler;
    };
    class Operation;

    bool answer(const std::string& path, HttpResponse response);
    void cancel(uint64_t id);

    mutable std::mutex m_;
    std::deque<Waiting> waiting_;
    std::vector<HttpRequest> history_;
    uint64_t nextId_ = 1;
    size_t cancelled_ = 0;
};
