#pragma once

#include <functional>
#include <optional>
#include <string>

// The WeChat OAuth web API, fetched straight from the device with libcurl.

// A query value percent-escaped (everything but letters, digits and "-._~").
std::string WXQueryValue(const std::string& value);

// GETs the URL and answers its body as UTF-8 text; none on any failure: no
// connection, the time-out (the "http_timeout" setting) passing, an HTTP status
// other than 200, a body that is not UTF-8 or is too large. TLS verification
// stays on. Blocks: call it off the main thread.
std::optional<std::string> WXFetchText(const std::string& url);

// Fetches on the background queue and hands the outcome to `done` on the main queue.
void WXFetchTextAsync(const std::string& url, std::function<void(std::optional<std::string>)> done);
