/*
 * Fetches a short text reply over HTTP or HTTPS with libcurl, either blocking or on the background
 * queue with the outcome handed back on the main queue. WXFetchText refuses URLs the settings do
 * not allow and initializes libcurl once per process. It gathers the body through collect under a
 * size cap and answers it only when the transfer succeeded with status 200 and the body is valid
 * UTF-8.
 */
#include "social/WXWebRequest.h"

#include <curl/curl.h>

#include <cmath>
#include <mutex>

#include "platform/core/Foundation.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Settings.h"
#include "services/api/QueryString.h"

namespace {

// OAuth replies are a few hundred bytes; anything far larger is not one.
constexpr size_t kMaxReplyBytes = 1 << 20;

size_t collect(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    size_t bytes = size * count;
    // Returning fewer bytes than were handed in makes libcurl stop with a write error, so
    // curl_easy_perform fails and WXFetchText answers none. The check comes before the append, so
    // the body never grows past kMaxReplyBytes.
    if (body->size() + bytes > kMaxReplyBytes) return 0;  // ends the transfer as a failure
    body->append(data, bytes);
    return bytes;
}

}  // namespace

std::string WXQueryValue(const std::string& value) { return percentEscapeQueryValue(value); }

std::optional<std::string> WXFetchText(const std::string& url) {
    if (!platform::Settings::isServiceUrlAllowed(url)) return std::nullopt;
    static std::once_flag once;
    // call_once keeps the global init to a single run even when background fetches start at the
    // same time.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* easy = curl_easy_init();
    if (!easy) return std::nullopt;
    std::string body;
    double timeout = platform::Settings::httpTimeout();
    // A setting that is zero, negative, NaN or infinite falls back to 25 seconds; 2.5 becomes 2500
    // ms.
    long timeoutMs = timeout > 0 && std::isfinite(timeout) ? static_cast<long>(timeout * 1000) : 25000L;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    CURLcode result = curl_easy_perform(easy);
    long status = 0;
    // status stays 0 when no response arrived, so the check against 200 below fails too.
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(easy);
    if (result != CURLE_OK || status != 200 || !platform::isValidUtf8(body)) return std::nullopt;
    return body;
}

void WXFetchTextAsync(const std::string& url, std::function<void(std::optional<std::string>)> done) {
    platform::BackgroundQueue::async([url, done = std::move(done)]() mutable {
        auto text = WXFetchText(url);
        platform::MainQueue::async(
            [done = std::move(done), text = std::move(text)]() mutable { done(std::move(text)); });
    });
}
