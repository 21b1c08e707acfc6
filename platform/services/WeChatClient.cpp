/*
 * Keeps one process-wide record of WeChat share and authorization requests and matches answers
 * that come back as open URLs to them. Each request is recorded under a shared mutex and gets an
 * increasing id. The answering side builds a URL in the registered app id's scheme. handleOpenURL
 * parses that URL, finds the named request and marks it answered, then hands the response to the
 * responder outside the lock. registerApp must succeed before any request can be recorded, and
 * resetForTests returns every piece of state to its starting value.
 */
#include "platform/services/WeChatClient.h"

#include <map>
#include <mutex>

#include "platform/ui/Application.h"
#include "platform/core/Foundation.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"

namespace platform {

namespace {

// All library state lives here; every reader and writer takes `m` first. `installed` left empty
// defers to the setting, and `nextId` starts at 1, so a recorded request's id is never 0.
struct WeChatState {
    std::mutex m;
    std::string appId;
    std::optional<bool> installed;
    std::vector<WeChatSentRequest> requests;
    uint64_t nextId = 1;
    WeChatClient::CodeSource codeSource;
};

WeChatState& weChatState() {
    static WeChatState s;
    return s;
}

// Letters, digits and "-_.~" are the only bytes left unescaped.
bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '~';
}

// Percent-escapes every other byte as two uppercase hex digits, so a space (0x20) becomes "%20"
// and '/' (0x2F) becomes "%2F". A multi-byte UTF-8 character becomes one escape per byte.
std::string escapeWeChatParam(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (isUnreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reverses escapeWeChatParam: "%4a" gives 4*16+10 = 74, 'J'. A '%' without two hex digits after it
// makes the whole text invalid rather than being kept as is. '+' is left as '+'.
std::optional<std::string> unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // A '%' needs two more characters, at i+1 and i+2, so i+2 must still be inside the text.
        if (i + 2 >= text.size()) return std::nullopt;
        int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

// "scheme://host?k=v&..." split; none when the form is not that.
struct ParsedURL {
    std::string scheme;
    std::string host;
    std::map<std::string, std::string> query;
};

std::optional<ParsedURL> parse(const std::string& url) {
    size_t sep = url.find("://");
    if (sep == std::string::npos || sep == 0) return std::nullopt;
    ParsedURL parsed;
    parsed.scheme = url.substr(0, sep);
    std::string rest = url.substr(sep + 3);
    size_t q = rest.find('?');
    // substr with npos takes the rest, so a URL without '?' is all host.
    parsed.host = rest.substr(0, q);
    if (q == std::string::npos) return parsed;
    std::string_view query(rest);
    query.remove_prefix(q + 1);
    while (!query.empty()) {
        size_t amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        size_t eq = pair.find('=');
        // A pair without '=' is skipped, but a bad escape in any key or value rejects the whole
        // URL. A repeated key keeps its last value.
        if (eq == std::string_view::npos) continue;
        auto key = unescape(pair.substr(0, eq));
        auto value = unescape(pair.substr(eq + 1));
        if (!key || !value) return std::nullopt;
        parsed.query[*key] = *value;
    }
    return parsed;
}

// Text-only shares must carry text. For media shares, only the image bytes of an Image object are
// limited, and other kinds' URLs are not checked. Lengths are counted with utf16Length against the
// limits given in UTF-16 units.
bool withinLimits(const WeChatShareRequest& r) {
    if (r.textOnly) return !r.text.empty() && utf16Length(r.text) <= WeChatClient::kMaxTextUnits;
    const auto& m = r.message;
    if (utf16Length(m.title) > WeChatClient::kMaxTitleUnits) return false;
    if (utf16Length(m.description) > WeChatClient::kMaxDescriptionUnits) return false;
    if (m.thumbData.size() > WeChatClient::kMaxThumbBytes) return false;
    if (m.object.kind == WeChatMediaObject::Kind::Image && m.object.imageData.size() > WeChatClient::kMaxImageBytes)
        return false;
    return true;
}

// Searches newest first and skips other kinds and answered requests. With no id, the newest
// waiting request wins. With ids 1 (share), 2 (auth) and 3 (share, answered), asking for a share
// gives 1. Callers must hold s.m, and the pointer is only good until `requests` next grows.
WeChatSentRequest* findPending(WeChatState& s, WeChatSentRequest::Kind kind, std::optional<uint64_t> id) {
    for (auto it = s.requests.rbegin(); it != s.requests.rend(); ++it) {
        if (it->kind != kind || it->answered) continue;
        if (!id || it->id == *id) return &*it;
    }
    return nullptr;
}

bool record(WeChatSentRequest request) {
    auto& s = weChatState();
    std::lock_guard lock(s.m);
    // An unregistered library records nothing, so the send methods return false before
    // registerApp.
    if (s.appId.empty()) return false;
    request.id = s.nextId++;
    s.requests.push_back(std::move(request));
    return true;
}

}  // namespace

// A later call replaces the app id. Earlier requests stay pending, but their answers must then
// come in the new scheme.
bool WeChatClient::registerApp(const std::string& appId) {
    if (appId.empty()) return false;
    auto& s = weChatState();
    std::lock_guard lock(s.m);
    s.appId = appId;
    return true;
}

bool WeChatClient::isInstalled() {
    {
        auto& s = weChatState();
        std::lock_guard lock(s.m);
        // The override set by setInstalled wins. The lock is dropped before reading the setting.
        if (s.installed) return *s.installed;
    }
    return Settings::number("wechat_installed", 1) != 0;
}

std::string WeChatClient::installUrl() { return "https://itunes.apple.com/cn/app/id414478124"; }

bool WeChatClient::sendShare(const WeChatShareRequest& request) {
    // Installation and limits are checked before record, which then refuses an unregistered app.
    if (!isInstalled() || !withinLimits(request)) return false;
    WeChatSentRequest sent;
    sent.kind = WeChatSentRequest::Kind::Share;
    sent.share = request;
    return record(std::move(sent));
}

bool WeChatClient::sendAuth(const WeChatAuthRequest& request) {
    // An empty scope is refused. The state may be empty.
    if (!isInstalled() || request.scope.empty()) return false;
    WeChatSentRequest sent;
    sent.kind = WeChatSentRequest::Kind::Auth;
    sent.auth = request;
    return record(std::move(sent));
}

bool WeChatClient::handleOpenURL(const std::string& url, WeChatResponder& responder) {
    auto parsed = parse(url);
    if (!parsed) return false;
    WeChatResponse response;
    {
        auto& s = weChatState();
        std::lock_guard lock(s.m);
        // Only URLs in the registered app id's scheme are taken. Hosts other than "share" and
        // "oauth" are ignored.
        if (s.appId.empty() || parsed->scheme != s.appId) return false;
        WeChatSentRequest::Kind kind;
        if (parsed->host == "share")
            kind = WeChatSentRequest::Kind::Share;
        else if (parsed->host == "oauth")
            kind = WeChatSentRequest::Kind::Auth;
        else
            return false;
        auto req = parsed->query.find("req");
        auto err = parsed->query.find("errCode");
        if (req == parsed->query.end() || err == parsed->query.end()) return false;
        auto id = static_cast<uint64_t>(integerValue(req->second));
        // The id from "req" must name a waiting request of the host's kind, so a replayed URL or a
        // share answer sent to the oauth host is refused.
        WeChatSentRequest* pending = findPending(s, kind, id);
        if (!pending) return false;  // never sent, or answered already
        // Marked answered while still locked, so the same URL handled twice reaches the responder
        // once.
        pending->answered = true;
        response.kind =
            kind == WeChatSentRequest::Kind::Share ? WeChatResponse::Kind::Share : WeChatResponse::Kind::Auth;
        response.errCode = integerValue(err->second);
        if (kind == WeChatSentRequest::Kind::Auth) {
            if (auto c = parsed->query.find("code"); c != parsed->query.end()) response.code = c->second;
            if (auto st = parsed->query.find("state"); st != parsed->query.end()) response.state = st->second;
        }
    }
    // Called after the lock is released, so the responder may call back into WeChatClient without
    // blocking on the non-recursive mutex.
    responder.onWeChatResponse(response);
    return true;
}

void WeChatClient::setInstalled(std::optional<bool> installed) {
    auto& s = weChatState();
    std::lock_guard lock(s.m);
    s.installed = installed;
}

std::string WeChatClient::registeredAppId() {
    auto& s = weChatState();
    std::lock_guard lock(s.m);
    return s.appId;
}

std::vector<WeChatSentRequest> WeChatClient::sentRequests() {
    auto& s = weChatState();
    std::lock_guard lock(s.m);
    return s.requests;
}

std::optional<WeChatSentRequest> WeChatClient::pendingRequest(WeChatSentRequest::Kind kind) {
    auto& s = weChatState();
    std::lock_guard lock(s.m);
    if (auto* p = findPending(s, kind, std::nullopt)) return *p;
    return std::nullopt;
}

// Only builds the URL. The request stays pending until handleOpenURL takes it.
std::optional<std::string> WeChatClient::shareAnswerURL(int64_t errCode, std::optional<uint64_t> requestId) {
    auto& s = weChatState();
    std::lock_guard lock(s.m);
    auto* p = findPending(s, WeChatSentRequest::Kind::Share, requestId);
    if (!p) return std::nullopt;
    return s.appId + "://share?req=" + std::to_string(p->id) + "&errCode=" + std::to_string(errCode);
}

std::optional<std::string> WeChatClient::authAnswerURL(int64_t errCode, std::optional<std::string> code,
                                                       std::optional<uint64_t> requestId) {
    auto& s = weChatState();
    std::lock_guard lock(s.m);
    auto* p = findPending(s, WeChatSentRequest::Kind::Auth, requestId);
    if (!p) return std::nullopt;
    std::string url = s.appId + "://oauth?req=" + std::to_string(p->id) + "&errCode=" + std::to_string(errCode);
    if (code) url += "&code=" + escapeWeChatParam(*code);
    // The state is always taken from the pending request and escaped, even when empty. The code is
    // appended only when one is given.
    url += "&state=" + escapeWeChatParam(p->auth.state);
    return url;
}

void WeChatClient::setCodeSource(CodeSource source) {
    auto& s = weChatState();
    std::lock_guard lock(s.m);
    s.codeSource = std::move(source);
}

// Hands the URL to the application as if it came back from the WeChat app, which normally leads
// back to handleOpenURL.
bool WeChatClient::answerShare(int64_t errCode) {
    auto url = shareAnswerURL(errCode);
    return url && Application::shared().handleOpenURL(*url, kSourceApplication);
}

bool WeChatClient::answerAuth(int64_t errCode) {
    // Checked first, so the code source is not asked when nothing is waiting.
    if (!pendingRequest(WeChatSentRequest::Kind::Auth)) return false;
    std::optional<std::string> code;
    if (errCode == WeChatSuccess) {
        CodeSource source;
        std::string appId;
        {
            auto& s = weChatState();
            std::lock_guard lock(s.m);
            // The source and app id are copied under the lock and the source runs outside it, so
            // it may call back into the client.
            source = s.codeSource;
            appId = s.appId;
        }
        if (source) code = source(appId);
        // A success answer is never sent without a code, whether the source is missing or returns
        // none. Failure codes go out without one.
        if (!code) {
            logLine("wechat: no authorization code to answer with");
            return false;
        }
    }
    auto url = authAnswerURL(errCode, code);
    return url && Application::shared().handleOpenURL(*url, kSourceApplication);
}

void WeChatClient::resetForTests() {
    auto& s = weChatState();
    std::lock_guard lock(s.m);
    s.appId.clear();
    s.installed.reset();
    s.requests.clear();
    // Ids restart at 1, so requests after a reset reuse earlier numbers.
    s.nextId = 1;
    s.codeSource = nullptr;
}

}  // namespace platform
