/*
 * A minimal libcurl client for the dev server tests. rawRequest sends one request on a fresh easy
 * handle with the given headers and method and collects the status and body. signForm builds the
 * query string and the Sign header from the parameters, token and day stamp. Reply bodies parse
 * leniently.
 */
#pragma once

#include <curl/curl.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "devserver/DayStamp.h"
#include "devserver/Digest.h"

// A bare libcurl client for the server's own tests, independent of the app's
// client: it builds and signs requests itself.
struct RawReply {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;

    // With no callback and exceptions off, a body that is not JSON gives a discarded value instead
    // of throwing.
    nlohmann::json json() const { return nlohmann::json::parse(body, nullptr, false); }
};

inline size_t rawAppend(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    // Returning a count other than size * count would make libcurl abort the transfer.
    return size * count;
}

inline std::string rawEscape(const std::string& text) {
    char* escaped = curl_easy_escape(nullptr, text.c_str(), static_cast<int>(text.size()));
    // A null escape result becomes an empty string.
    std::string out = escaped ? escaped : "";
    curl_free(escaped);
    return out;
}

inline RawReply rawRequest(const std::string& url, const std::vector<std::string>& headers,
                           const std::string& method = "GET") {
    RawReply reply;
    CURL* easy = curl_easy_init();
    curl_slist* list = nullptr;
    for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    // An empty POSTFIELDS makes libcurl send a POST with an empty body; any other method name goes
    // through CUSTOMREQUEST.
    if (method == "POST")
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
    else
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    // NOSIGNAL keeps libcurl's timeouts off signals, since tests issue requests from several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, rawAppend);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply.body);
    reply.code = curl_easy_perform(easy);
    // The status stays 0 when no response arrived, for example when the connection drops.
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_slist_free_all(list);
    curl_easy_cleanup(easy);
    return reply;
}

// The query and the "Sign" header for parameters (sorted by key), a token and a day stamp.
struct SignedForm {
    std::string query;
    std::string sign;
};

inline SignedForm signForm(const std::map<std::string, std::string>& params, const std::string& token,
                           const std::string& stamp, const std::string& uuid = "0123456789ABCDEF0123456789ABCDEF") {
    SignedForm form;
    std::string values;
    // std::map iterates keys in sorted order, so the query and the signed values follow key order.
    // Values are joined with no separator, and keys are not signed.
    for (const auto& [key, value] : params) {
        form.query += (form.query.empty() ? "" : "&") + rawEscape(key) + "=" + rawEscape(value);
        values += value;
    }
    // For example, params {uid: 10001} and token t sign stamp + "10001#t#" + uuid. An empty token
    // still leaves both '#' in place.
    form.sign = devserver::sha1Hex(stamp + values + "#" + token + "#" + uuid) + "@" + uuid;
    return form;
}
