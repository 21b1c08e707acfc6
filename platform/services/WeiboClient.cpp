/*
 * Keeps one process-wide record of Weibo authorization and share requests and of the answers given
 * to them, and routes web API calls through a pluggable fetcher. Answering a request stores a
 * WeiboResponse keyed by the request's id and returns a "wb<appKey>://response?id=N" URL.
 * handleOpenURL removes that stored answer, marks the request answered and gives the response to
 * the receiver. All state sits behind one mutex. Receivers and the fetcher are always called with
 * the lock released, and HTTP outcomes are posted to the main queue.
 */
#include "platform/services/WeiboClient.h"

#include <map>
#include <mutex>

#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Settings.h"

namespace platform {

namespace {

struct WeiboState {
    std::mutex m;
    std::string appKey;
    std::optional<bool> installed;
    std::vector<WeiboSentRequest> requests;
    // Filled by `answer`, emptied by handleOpenURL. An id is here from the time it is answered
    // until it is handed over.
    std::map<uint64_t, WeiboResponse> answers;  // given by the Weibo app, not yet handed over
    uint64_t nextId = 1;
    WeiboClient::Fetcher fetcher;
};

WeiboState& weiboState() {
    static WeiboState s;
    return s;
}

std::string escapeWeiboParam(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.' || c == '~';
        if (plain) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Refuses to record anything until an app key is registered. Ids count up from 1.
bool record(WeiboSentRequest request) {
    auto& s = weiboState();
    std::lock_guard lock(s.m);
    if (s.appKey.empty()) return false;
    request.id = s.nextId++;
    s.requests.push_back(std::move(request));
    return true;
}

WeiboSentRequest* findPending(WeiboState& s, WeiboSentRequest::Kind kind, std::optional<uint64_t> id) {
    for (auto it = s.requests.rbegin(); it != s.requests.rend(); ++it) {
        // A request with an answer already stored is skipped too, so it cannot be answered twice
        // before handleOpenURL hands it over.
        if (it->kind != kind || it->answered || s.answers.count(it->id)) continue;
        if (!id || it->id == *id) return &*it;
    }
    return nullptr;
}

std::optional<std::string> answer(WeiboSentRequest::Kind kind, WeiboResponse response, std::optional<uint64_t> id) {
    auto& s = weiboState();
    std::lock_guard lock(s.m);
    auto* pending = findPending(s, kind, id);
    if (!pending) return std::nullopt;
    s.answers[pending->id] = std::move(response);
    return "wb" + s.appKey + "://response?id=" + std::to_string(pending->id);
}

}  // namespace

bool WeiboClient::registerApp(const std::string& appKey) {
    if (appKey.empty()) return false;
    auto& s = weiboState();
    std::lock_guard lock(s.m);
    s.appKey = appKey;
    return true;
}

bool WeiboClient::handleOpenURL(const std::string& url, WeiboReceiver& receiver) {
    WeiboResponse response;
    {
        auto& s = weiboState();
        std::lock_guard lock(s.m);
        if (s.appKey.empty()) return false;
        const std::string prefix = "wb" + s.appKey + "://response?id=";
        // Requiring the URL to be longer than the prefix rejects an empty id.
        if (url.size() <= prefix.size() || url.compare(0, prefix.size(), prefix) != 0) return false;
        std::string digits = url.substr(prefix.size());
        // At most 18 digits stays below 10^18, well inside uint64_t, so stoull cannot overflow.
        // Signs and spaces fail the digit check.
        if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 18) return false;
        uint64_t id = std::stoull(digits);
        auto found = s.answers.find(id);
        if (found == s.answers.end()) return false;  // never sent, not answered, or handed over already
        response = found->second;
        // Erased before the receiver is called, so the same URL works only once.
        s.answers.erase(found);
        for (auto& r : s.requests)
            if (r.id == id) r.answered = true;
    }
    receiver.didReceiveWeiboResponse(response);
    return true;
}

bool WeiboClient::isInstalled() {
    {
        auto& s = weiboState();
        std::lock_guard lock(s.m);
        if (s.installed) return *s.installed;
    }
    return Settings::number("weibo_installed", 1) != 0;
}

std::string WeiboClient::installUrl() { return "https://itunes.apple.com/cn/app/weibo/id350962117"; }

// The redirect URI and scope are recorded as given, even when empty.
bool WeiboClient::sendAuthorize(const std::string& redirectUri, const std::string& scope) {
    if (!isInstalled()) return false;
    WeiboSentRequest request;
    request.kind = WeiboSentRequest::Kind::Authorize;
    request.redirectUri = redirectUri;
    request.scope = scope;
    return record(std::move(request));
}

bool WeiboClient::sendShare(const WeiboMessage& message) {
    if (!isInstalled()) return false;
    WeiboSentRequest request;
    request.kind = WeiboSentRequest::Kind::Share;
    request.message = message;
    return record(std::move(request));
}

void WeiboClient::setFetcher(Fetcher fetcher) {
    auto& s = weiboState();
    std::lock_guard lock(s.m);
    s.fetcher = std::move(fetcher);
}

void WeiboClient::requestWithAccessToken(const std::string& accessToken, const std::string& url,
                                         const std::string& method,
                                         const std::vector<std::pair<std::string, std::string>>& parameters,
                                         std::weak_ptr<WeiboHttpReceiver> receiver, const std::string& tag) {
    // Copied under the lock and called outside it, so a fetcher that calls back into WeiboClient
    // does not deadlock.
    Fetcher fetcher;
    {
        auto& s = weiboState();
        std::lock_guard lock(s.m);
        fetcher = s.fetcher;
    }
    // Failures are posted to the main queue rather than reported inside this call. A receiver that
    // is gone by then hears nothing.
    auto fail = [receiver, tag](std::string why) {
        MainQueue::async([receiver, tag, why] {
            if (auto r = receiver.lock()) r->weiboRequestDidFail(tag, Error{"WeiboSDKErrorDomain", -1, why});
        });
    };
    // With no fetcher, or a method other than GET, nothing is fetched and the receiver hears one
    // failure.
    if (!fetcher || method != "GET") {
        fail(fetcher ? "only GET is supported" : "no connection");
        return;
    }
    // The token is handed to Log::addSecret before it is put into any URL.
    Log::addSecret(accessToken);
    std::string full =
        url + (url.find('?') == std::string::npos ? "?" : "&") + "access_token=" + escapeWeiboParam(accessToken);
    // Parameters follow in their given order, with key and value each escaped.
    for (auto& [key, value] : parameters) full += "&" + escapeWeiboParam(key) + "=" + escapeWeiboParam(value);
    fetcher(full, [receiver, tag](std::optional<std::string> reply) {
        // Heard on the main queue, whichever thread the fetch finished on.
        MainQueue::async([receiver, tag, reply = std::move(reply)] {
            auto r = receiver.lock();
            if (!r) return;
            if (reply)
                r->weiboRequestDidFinish(tag, *reply);
            else
                r->weiboRequestDidFail(tag, Error{"WeiboSDKErrorDomain", -1, "the request failed"});
        });
    });
}

void WeiboClient::setInstalled(std::optional<bool> installed) {
    auto& s = weiboState();
    std::lock_guard lock(s.m);
    s.installed = installed;
}

std::string WeiboClient::registeredAppKey() {
    auto& s = weiboState();
    std::lock_guard lock(s.m);
    return s.appKey;
}

std::vector<WeiboSentRequest> WeiboClient::sentRequests() {
    auto& s = weiboState();
    std::lock_guard lock(s.m);
    return s.requests;
}

std::optional<WeiboSentRequest> WeiboClient::pendingRequest(WeiboSentRequest::Kind kind) {
    auto& s = weiboState();
    std::lock_guard lock(s.m);
    if (auto* r = findPending(s, kind, std::nullopt)) return *r;
    return std::nullopt;
}

// Unset optional fields stay empty in the stored response.
std::optional<std::string> WeiboClient::answerAuthorizeURL(int64_t statusCode, std::optional<std::string> userId,
                                                           std::optional<std::string> accessToken,
                                                           std::optional<double> expirationDate,
                                                           std::optional<uint64_t> requestId) {
    WeiboResponse response;
    response.kind = WeiboResponse::Kind::Authorize;
    response.statusCode = statusCode;
    response.userId = std::move(userId);
    response.accessToken = std::move(accessToken);
    response.expirationDate = expirationDate;
    return answer(WeiboSentRequest::Kind::Authorize, std::move(response), requestId);
}

std::optional<std::string> WeiboClient::answerShareURL(int64_t statusCode, std::optional<uint64_t> requestId) {
    WeiboResponse response;
    response.kind = WeiboResponse::Kind::Share;
    response.statusCode = statusCode;
    return answer(WeiboSentRequest::Kind::Share, std::move(response), requestId);
}

void WeiboClient::resetForTests() {
    auto& s = weiboState();
    std::lock_guard lock(s.m);
    s.appKey.clear();
    s.installed.reset();
    s.requests.clear();
    // Stored answers not yet handed over are dropped too, so their URLs no longer work.
    s.answers.clear();
    s.nextId = 1;
    s.fetcher = nullptr;
}

}  // namespace platform
