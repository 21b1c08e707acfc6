/*
 * An in-memory HttpTransport for tests: start records each request in the history and parks it
 * with its handler under a fresh id, and nothing is sent. A test then answers a parked request by
 * its path through reply, replyJson, timeOut or failConnection, or the caller cancels it through
 * the returned operation. Either way the request leaves the waiting list and its handler is posted
 * with the response to the main queue. One mutex guards the id counter, history, waiting list and
 * cancel count, and handlers run only after it is released.
 */
#include "services/api/ScriptedTransport.h"

#include <algorithm>

#include "platform/core/MainQueue.h"
#include "platform/core/Settings.h"

// Holds the transport weakly and names its request by id, so cancelling after the transport is
// gone does nothing, and cancelling after the request was answered or already cancelled finds no
// match.
class ScriptedTransport::Operation : public HttpOperation {
public:
    Operation(std::weak_ptr<ScriptedTransport> transport, uint64_t id) : transport_(std::move(transport)), id_(id) {}
    void cancel() override {
        if (auto transport = transport_.lock()) transport->cancel(id_);
    }

private:
    std::weak_ptr<ScriptedTransport> transport_;
    uint64_t id_;
};

namespace {

void deliverScriptedResponse(HttpTransport::Handler handler, HttpResponse response) {
    // A request started without a handler is answered silently.
    if (!handler) return;
    // Posted rather than called, so the handler runs on the main queue and never inside start,
    // reply or cancel.
    platform::MainQueue::async(
        [handler = std::move(handler), response = std::move(response)]() mutable { handler(std::move(response)); });
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string percentDecode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Needs two characters after "%": "%5B" decodes to "[", while "%" followed by anything
        // other than two hex digits is copied unchanged.
        if (text[i] == '%' && i + 2 < text.size()) {
            int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace

std::shared_ptr<HttpOperation> ScriptedTransport::start(HttpRequest request, Handler handler) {
    std::lock_guard lock(m_);
    uint64_t id = nextId_++;
    // The history keeps every request started, including requests later answered or cancelled.
    history_.push_back(request);
    waiting_.push_back({id, std::move(request), std::move(handler)});
    // weak_from_this is empty unless the transport is owned by a shared_ptr, and with an empty one
    // cancel never reaches it.
    return std::make_shared<Operation>(weak_from_this(), id);
}

std::vector<HttpRequest> ScriptedTransport::pending() const {
    std::lock_guard lock(m_);
    std::vector<HttpRequest> out;
    for (const auto& w : waiting_) out.push_back(w.request);
    return out;
}

bool ScriptedTransport::hasPending(const std::string& path) const { return pendingRequest(path).has_value(); }

// Returns the first match in start order when several requests wait on the same path.
std::optional<HttpRequest> ScriptedTransport::pendingRequest(const std::string& path) const {
    std::lock_guard lock(m_);
    for (const auto& w : waiting_)
        if (pathOf(w.request) == path) return w.request;
    return std::nullopt;
}

std::vector<HttpRequest> ScriptedTransport::history() const {
    std::lock_guard lock(m_);
    return history_;
}

size_t ScriptedTransport::cancelledCount() const {
    std::lock_guard lock(m_);
    return cancelled_;
}

bool ScriptedTransport::reply(const std::string& path, long status, std::string body) {
    HttpResponse response;
    response.outcome = HttpResponse::Outcome::Received;
    response.status = status;
    response.body = std::move(body);
    return answer(path, std::move(response));
}

bool ScriptedTransport::replyJson(const std::string& path, const platform::Json& body, long status) {
    // Compact JSON with no indentation, non-ASCII characters left unescaped, and invalid UTF-8
    // replaced instead of making the dump throw.
    return reply(path, status, body.dump(-1, ' ', false, platform::Json::error_handler_t::replace));
}

bool ScriptedTransport::timeOut(const std::string& path) {
    HttpResponse response;
    response.outcome = HttpResponse::Outcome::TimedOut;
    return answer(path, std::move(response));
}

bool ScriptedTransport::failConnection(const std::string& path) {
    HttpResponse response;
    response.outcome = HttpResponse::Outcome::NoConnection;
    return answer(path, std::move(response));
}

// Answers the oldest waiting request with that path. The result is false when none waits, so a
// test can assert that a request was made. The handler is moved out under the lock and delivered
// after it.
bool ScriptedTransport::answer(const std::string& path, HttpResponse response) {
    Handler handler;
    {
        std::lock_guard lock(m_);
        auto it = std::find_if(waiting_.begin(), waiting_.end(),
                               [&path](const Waiting& w) { return pathOf(w.request) == path; });
        if (it == waiting_.end()) return false;
        handler = std::move(it->handler);
        waiting_.erase(it);
    }
    deliverScriptedResponse(std::move(handler), std::move(response));
    return true;
}

void ScriptedTransport::cancel(uint64_t id) {
    Handler handler;
    {
        std::lock_guard lock(m_);
        auto it = std::find_if(waiting_.begin(), waiting_.end(), [id](const Waiting& w) { return w.id == id; });
        if (it == waiting_.end()) return;
        handler = std::move(it->handler);
        waiting_.erase(it);
        // Counts only cancels that removed a waiting request; a repeated or late cancel neither
        // counts nor calls back.
        ++cancelled_;
    }
    HttpResponse response;
    response.outcome = HttpResponse::Outcome::Cancelled;
    deliverScriptedResponse(std::move(handler), std::move(response));
}

std::string ScriptedTransport::pathOf(const HttpRequest& request) {
    // The query is dropped and the API base is stripped when it prefixes the URL:
    // "<base>feed/list?page=2" gives "feed/list", while a URL with another base keeps its full
    // form.
    std::string url = request.url.substr(0, request.url.find('?'));
    std::string base = platform::Settings::apiBaseUrl();
    if (url.rfind(base, 0) == 0) return url.substr(base.size());
    return url;
}

std::map<std::string, std::string> ScriptedTransport::parametersOf(const HttpRequest& request) {
    std::map<std::string, std::string> parameters;
    auto mark = request.url.find('?');
    if (mark == std::string::npos) return parameters;
    // Pairs split at the first "="; "a=1&b&a=3" gives a="3" and b="", because a repeated key keeps
    // its last value and a key without "=" gets an empty value.
    std::string_view query = std::string_view(request.url).substr(mark + 1);
    while (!query.empty()) {
        auto amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        auto eq = pair.find('=');
        parameters[percentDecode(pair.substr(0, eq))] =
            eq == std::string_view::npos ? std::string() : percentDecode(pair.substr(eq + 1));
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return parameters;
}

// Returns the value of the first header whose name matches exactly, case included.
std::optional<std::string> ScriptedTransport::headerOf(const HttpRequest& request, const std::string& name) {
    for (const auto& [key, value] : request.headers)
        if (key == name) return value;
    return std::nullopt;
}
