/*
 * Plays both the client library and the app it talks to, for tests. One process-wide QQState,
 * guarded by its mutex, holds every request sent, answers stored but not yet taken, and a weak
 * reference to the newest QQSignIn. A test calls an answer*URL method, which stores an answer for
 * the newest pending request of that kind and returns a URL carrying its id. A handleOpenURL then
 * takes that answer out once and tells the delegate or receiver. Network failures and profile
 * replies skip the URL and reach the delegate at once.
 */
#include "platform/services/QQClient.h"

#include <map>
#include <mutex>

#include "platform/core/MainQueue.h"
#include "platform/core/Settings.h"

namespace platform {

namespace {

struct SignInAnswer {
    bool signedIn = false;
    bool cancelled = false;
    std::optional<std::string> openId;
    std::optional<std::string> accessToken;
    std::optional<double> expirationDate;
};

// nextId starts at 1, so no recorded request keeps the default id 0. The two maps hold answers,
// keyed by request id, that no handleOpenURL has taken yet.
struct QQState {
    std::mutex m;
    std::weak_ptr<QQSignIn> signIn;  // the app's sign-in object
    std::optional<bool> installed;
    bool signInAgainAccepted = true;
    std::vector<QQSentRequest> requests;
    std::map<uint64_t, SignInAnswer> signInAnswers;
    std::map<uint64_t, QQShareResponse> shareAnswers;
    uint64_t nextId = 1;
};

QQState& qqState() {
    static QQState s;
    return s;
}

// The caller holds s.m. Ids rise by one across all kinds: a sign-in followed by a share gets 1 and
// then 2.
uint64_t record(QQState& s, QQSentRequest request) {
    request.id = s.nextId++;
    s.requests.push_back(std::move(request));
    return s.requests.back().id;
}

bool isKind(const QQSentRequest& r, QQSentRequest::Kind kind) {
    if (kind == QQSentRequest::Kind::SignIn)  // a sign-in again is answered like the first
        return r.kind == QQSentRequest::Kind::SignIn || r.kind == QQSentRequest::Kind::SignInAgain;
    return r.kind == kind;
}

QQSentRequest* findPending(QQState& s, QQSentRequest::Kind kind) {
    // Searches newest first and skips requests that are answered or have an answer waiting in a
    // map. So answering twice before the app handles the first URL reaches the next older request
    // of that kind.
    for (auto it = s.requests.rbegin(); it != s.requests.rend(); ++it) {
        if (!isKind(*it, kind) || it->answered || s.signInAnswers.count(it->id) || s.shareAnswers.count(it->id))
            continue;
        return &*it;
    }
    return nullptr;
}

// The id in "tencent<appId>://<host>?id=<n>", when the URL has that form.
std::optional<uint64_t> answerId(const std::string& url, const std::string& appId, const std::string& host) {
    const std::string prefix = "tencent" + appId + "://" + host + "?id=";
    if (appId.empty() || url.size() <= prefix.size() || url.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    std::string digits = url.substr(prefix.size());
    // At most 18 digits, so std::stoull stays within uint64_t and cannot throw here.
    if (digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stoull(digits);
}

// Stores the answer `store` makes for the newest unanswered request of `kind`;
// the URL that delivers it, or none without a sign-in object or such a request.
template <class Store>
std::optional<std::string> answerURL(QQSentRequest::Kind kind, const char* host, Store store) {
    auto& s = qqState();
    std::lock_guard lock(s.m);
    // Only a weak reference is kept: once the app lets its QQSignIn go, no answer is stored and
    // none is returned.
    auto object = s.signIn.lock();
    auto* pending = findPending(s, kind);
    if (!object || !pending) return std::nullopt;
    store(s, pending->id);
    return "tencent" + object->appId() + "://" + host + "?id=" + std::to_string(pending->id);
}

// Marks the newest unanswered request of `kind` answered; its sign-in object, or null when there is none.
std::shared_ptr<QQSignIn> closePending(QQSentRequest::Kind kind) {
    auto& s = qqState();
    std::lock_guard lock(s.m);
    auto object = s.signIn.lock();
    auto* pending = findPending(s, kind);
    if (!object || !pending) return nullptr;
    // These answers have no URL round trip, so the request is closed here. The caller calls the
    // delegate after this lock is released.
    pending->answered = true;
    return object;
}

void markAnswered(QQState& s, uint64_t id) {
    for (auto& r : s.requests)
        if (r.id == id) r.answered = true;
}

bool send(const QQShareContent& content, QQSentRequest::Target target) {
    // Asked before locking, because isInstalled takes the same non-recursive mutex itself.
    if (!QQClient::isInstalled()) return false;
    auto& s = qqState();
    std::lock_guard lock(s.m);
    if (s.signIn.expired()) return false;  // no app id registered through a sign-in object
    QQSentRequest request;
    request.kind = QQSentRequest::Kind::Share;
    request.content = content;
    request.target = target;
    record(s, std::move(request));
    return true;
}

}  // namespace

QQSignIn::QQSignIn(std::string appId, std::weak_ptr<QQSignInDelegate> delegate)
    : appId_(std::move(appId)), delegate_(std::move(delegate)) {}

std::shared_ptr<QQSignIn> QQSignIn::create(const std::string& appId, std::weak_ptr<QQSignInDelegate> delegate) {
    // Replaces any earlier object as the one whose app id answer URLs use and whose delegate hears
    // failSignInForNoNetwork and answerProfile.
    auto object = std::make_shared<QQSignIn>(appId, std::move(delegate));
    auto& s = qqState();
    std::lock_guard lock(s.m);
    s.signIn = object;
    return object;
}

bool QQSignIn::signIn(const std::vector<std::string>& permissions, bool inBrowser) {
    if (appId_.empty()) return false;
    auto& s = qqState();
    std::lock_guard lock(s.m);
    QQSentRequest request;
    request.kind = QQSentRequest::Kind::SignIn;
    request.permissions = permissions;
    request.inBrowser = inBrowser;
    record(s, std::move(request));
    return true;
}

bool QQSignIn::signInAgain(const std::vector<std::string>& permissions) {
    auto& s = qqState();
    std::lock_guard lock(s.m);
    // A refusal records no request.
    if (appId_.empty() || !s.signInAgainAccepted) return false;
    QQSentRequest request;
    request.kind = QQSentRequest::Kind::SignInAgain;
    request.permissions = permissions;
    record(s, std::move(request));
    return true;
}

bool QQSignIn::isSignInValid() const {
    // Needs a non-empty access token and an expiration later than Clock::now(); either one missing
    // makes it false.
    return accessToken_ && !accessToken_->empty() && expirationDate_ && *expirationDate_ > Clock::now();
}

bool QQSignIn::requestProfile() {
    if (appId_.empty()) return false;
    auto& s = qqState();
    std::lock_guard lock(s.m);
    QQSentRequest request;
    request.kind = QQSentRequest::Kind::Profile;
    record(s, std::move(request));
    return true;
}

bool QQSignIn::handleOpenURL(const std::string& url) {
    // Parsed against this object's own app id, so a URL built with another app id is not taken.
    auto id = answerId(url, appId_, "signin");
    if (!id) return false;
    SignInAnswer answer;
    {
        auto& s = qqState();
        std::lock_guard lock(s.m);
        auto found = s.signInAnswers.find(*id);
        if (found == s.signInAnswers.end()) return false;  // never sent, or handed over already
        answer = found->second;
        // Erased, so handling the same URL a second time returns false.
        s.signInAnswers.erase(found);
        markAnswered(s, *id);
    }
    // A refused answer leaves whatever an earlier sign-in stored.
    if (answer.signedIn) {
        openId_ = answer.openId;
        accessToken_ = answer.accessToken;
        expirationDate_ = answer.expirationDate;
    }
    // Called after the lock is released, so the delegate may send further requests without
    // deadlocking.
    if (auto d = delegate_.lock()) {
        if (answer.signedIn)
            d->qqDidSignIn();
        else
            d->qqDidNotSignIn(answer.cancelled);
    }
    return true;
}

bool QQClient::handleOpenURL(const std::string& url, QQReceiver& receiver) {
    QQShareResponse response;
    {
        auto& s = qqState();
        std::lock_guard lock(s.m);
        auto object = s.signIn.lock();
        if (!object) return false;
        // Checked against the current sign-in object's app id; with no such object no share could
        // have been sent.
        auto id = answerId(url, object->appId(), "share");
        if (!id) return false;
        auto found = s.shareAnswers.find(*id);
        if (found == s.shareAnswers.end()) return false;
        response = found->second;
        s.shareAnswers.erase(found);
        markAnswered(s, *id);
    }
    receiver.qqDidReceiveResponse(response);
    return true;
}

bool QQClient::isInstalled() {
    {
        auto& s = qqState();
        std::lock_guard lock(s.m);
        // A value from setInstalled wins. Otherwise the setting is read after the lock is
        // released, and it counts as installed unless it is 0.
        if (s.installed) return *s.installed;
    }
    return Settings::number("qq_installed", 1) != 0;
}

std::string QQClient::installUrl() { return "https://itunes.apple.com/cn/app/qq/id444934666"; }

bool QQClient::sendToChat(const QQShareContent& content) { return send(content, QQSentRequest::Target::Chat); }

bool QQClient::sendToQZone(const QQShareContent& content) { return send(content, QQSentRequest::Target::QZone); }

void QQClient::setInstalled(std::optional<bool> installed) {
    auto& s = qqState();
    std::lock_guard lock(s.m);
    s.installed = installed;
}

std::vector<QQSentRequest> QQClient::sentRequests() {
    auto& s = qqState();
    std::lock_guard lock(s.m);
    return s.requests;
}

std::optional<QQSentRequest> QQClient::pendingRequest(QQSentRequest::Kind kind) {
    auto& s = qqState();
    std::lock_guard lock(s.m);
    if (auto* r = findPending(s, kind)) return *r;
    return std::nullopt;
}

void QQClient::setSignInAgainAccepted(bool accepted) {
    auto& s = qqState();
    std::lock_guard lock(s.m);
    s.signInAgainAccepted = accepted;
}

std::optional<std::string> QQClient::answerSignInURL(std::optional<std::string> openId,
                                                     std::optional<std::string> accessToken,
                                                     std::optional<double> expirationDate) {
    SignInAnswer answer;
    answer.signedIn = true;
    answer.openId = std::move(openId);
    answer.accessToken = std::move(accessToken);
    answer.expirationDate = expirationDate;
    // The lambda moves the answer into the map. answerURL calls it at most once, and only when a
    // pending sign-in exists.
    return answerURL(QQSentRequest::Kind::SignIn, "signin",
                     [&](QQState& s, uint64_t id) { s.signInAnswers[id] = std::move(answer); });
}

std::optional<std::string> QQClient::answerSignInRefusedURL(bool cancelled) {
    SignInAnswer answer;
    answer.cancelled = cancelled;
    return answerURL(QQSentRequest::Kind::SignIn, "signin",
                     [&](QQState& s, uint64_t id) { s.signInAnswers[id] = answer; });
}

bool QQClient::failSignInForNoNetwork() {
    // Closes the newest pending sign-in, first or again, without a URL. Returns false when there
    // is no such request or no sign-in object.
    auto object = closePending(QQSentRequest::Kind::SignIn);
    if (!object) return false;
    if (auto delegate = object->delegate_.lock()) delegate->qqDidNotConnect();
    return true;
}

bool QQClient::answerProfile(std::optional<QQProfileResponse> response) {
    auto object = closePending(QQSentRequest::Kind::Profile);
    if (!object) return false;
    if (auto delegate = object->delegate_.lock()) delegate->qqDidReceiveProfile(response);
    return true;
}

std::optional<std::string> QQClient::answerShareURL(std::string result, int64_t type) {
    return answerURL(QQSentRequest::Kind::Share, "share", [&](QQState& s, uint64_t id) {
        s.shareAnswers[id] = QQShareResponse{type, std::move(result)};
    });
}

void QQClient::resetForTests() {
    auto& s = qqState();
    std::lock_guard lock(s.m);
    // With no sign-in object, shares and answers fail until QQSignIn::create runs again; ids
    // restart at 1.
    s.signIn.reset();
    s.installed.reset();
    s.signInAgainAccepted = true;
    s.requests.clear();
    s.signInAnswers.clear();
    s.shareAnswers.clear();
    s.nextId = 1;
}

}  // namespace platform
