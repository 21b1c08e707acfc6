/*
 * Reads configuration by key from three layers, consulted in order: test overrides, then PAVO_
 * environment variables, then resources/settings.json. One mutex-guarded state holds the parsed
 * file, the overrides and a per-key cache of environment lookups, and the file is loaded on the
 * first find() and again after reset(). The typed getters build on string() and number(),
 * replacing unusable limits and time-outs with their defaults, and validate() reports the first
 * unusable value. Secret values are passed to Log::addSecret wherever they are first seen.
 */
#include "platform/core/Settings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>

#include <unicode/timezone.h>

#include "platform/core/Bundle.h"
#include "platform/core/Foundation.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

struct SettingsState {
    std::mutex m;
    bool loaded = false;
    Json file = Json::object();
    std::map<std::string, std::string, std::less<>> overrides;
    // The environment is read once per key: nothing changes it while the
    // program runs, and scanning it costs more than the rest of a lookup.
    std::map<std::string, std::optional<std::string>, std::less<>> environment;
};
SettingsState& settingsState() {
    static SettingsState s;
    return s;
}

void loadLocked(SettingsState& s) {
    if (s.loaded) return;
    // Marked loaded before reading, so a missing or unparsable file is not tried again until
    // reset().
    s.loaded = true;
    std::ifstream in(Bundle::resourcesPath() + "/settings.json", std::ios::binary);
    if (!in) return;
    std::stringstream buf;
    buf << in.rdbuf();
    auto parsed = parseJson(buf.str());
    // On a parse failure the file layer stays an empty object, so every key falls through to the
    // caller's fallback.
    if (parsed && parsed->is_object()) s.file = std::move(*parsed);
    else logLine("settings: settings.json is not a JSON object; using defaults");
    // Let the log hide every secret value from the first line it writes.
    for (auto& [key, value] : s.file.items())
        if (Settings::isSecretKey(key) && value.is_string()) Log::addSecret(value.get<std::string>());
}

// Builds the variable name, e.g. api_base_url becomes PAVO_API_BASE_URL, passing each byte through
// toupper.
std::string envName(std::string_view key) {
    std::string name = "PAVO_";
    for (char c : key) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

std::optional<std::string> Settings::find(std::string_view key) {
    auto& s = settingsState();
    std::lock_guard lock(s.m);
    loadLocked(s);
    // An override wins over both the environment and the file.
    if (auto it = s.overrides.find(key); it != s.overrides.end()) return it->second;
    auto env = s.environment.find(key);
    if (env == s.environment.end()) {
        std::optional<std::string> value;
        if (const char* text = std::getenv(envName(key).c_str())) {
            if (isSecretKey(key)) Log::addSecret(text);
            value = text;
        }
        // An absent variable is cached as nullopt too, so it is not looked up again.
        env = s.environment.emplace(std::string(key), std::move(value)).first;
    }
    // A set variable, even an empty one, hides the file's value.
    if (env->second) return env->second;
    if (const Json* v = member(s.file, key)) return textValue(*v);
    return std::nullopt;
}

std::string Settings::string(std::string_view key, std::string_view fallback) {
    auto v = find(key);
    return v ? *v : std::string(fallback);
}

double Settings::number(std::string_view key, double fallback) {
    auto v = find(key);
    return v ? doubleValue(*v) : fallback;
}

std::string Settings::apiBaseUrl() {
    auto url = string("api_base_url", "http://127.0.0.1:8080/");
    if (url.empty() || url.back() != '/') url += '/';
    return url;
}
std::string Settings::imageBaseUrl() { return string("image_base_url", "http://127.0.0.1:8080"); }
std::string Settings::dayStampDigits() { return string("day_stamp_digits", "000"); }
std::string Settings::databaseKey() { return string("database_key"); }
std::string Settings::timeZone() { return string("time_zone", "Asia/Shanghai"); }
std::string Settings::screenProfile() { return string("screen_profile", "375x667@2"); }

namespace {
constexpr double kDefaultReplySizeLimit = 8 * 1024 * 1024;
constexpr double kDefaultImagePixelLimit = 4 * 1024 * 1024;
constexpr double kDefaultHttpTimeout = 25;
constexpr double kDefaultHttpTotalTimeout = 60;
// A time-out outside this range would switch it off (0, negative, not a
// number) or overflow the clock's arithmetic (1e300).
constexpr double kShortestTimeout = 0.001;
constexpr double kLongestTimeout = 3600;

constexpr std::string_view kScreenProfiles[] = {"320x480@2", "320x568@2", "375x667@2", "414x736@3"};

// Seconds within the time-out range; 0 for anything else.
double timeoutSeconds(std::string_view key, double fallback) {
    // NaN fails both comparisons and so yields 0, as do 0.0005 and 7200; 30 is returned unchanged.
    double v = Settings::number(key, fallback);
    return std::isfinite(v) && v >= kShortestTimeout && v <= kLongestTimeout ? v : 0;
}

// A whole count of at least 1, kept below `most`; 0 for anything else.
double positiveCount(std::string_view key, double fallback, double most) {
    // The range is inclusive of both ends: 2.7 gives 2 and 1e12 stays, while 0.5, a negative value
    // or NaN give 0.
    double v = Settings::number(key, fallback);
    return v >= 1 && v <= most ? std::floor(v) : 0;
}
}  // namespace

size_t Settings::replySizeLimit() {
    // A bad value falls back to the default so that a request never runs unbounded.
    double v = positiveCount("reply_size_limit", kDefaultReplySizeLimit, 1e12);
    // positiveCount's 0 marks an unusable value; a reply_size_limit of 0.5, for example, leads to
    // the 8 MiB default.
    return static_cast<size_t>(v > 0 ? v : kDefaultReplySizeLimit);
}

// A bad value falls back to the default: a transfer never runs without a time-out.
double Settings::httpTimeout() {
    double v = timeoutSeconds("http_timeout", kDefaultHttpTimeout);
    return v > 0 ? v : kDefaultHttpTimeout;
}

double Settings::httpTotalTimeout() {
    double v = timeoutSeconds("http_total_timeout", kDefaultHttpTotalTimeout);
    return v > 0 ? v : kDefaultHttpTotalTimeout;
}

int64_t Settings::imagePixelLimit() {
    double v = positiveCount("image_pixel_limit", kDefaultImagePixelLimit, 1e12);
    return static_cast<int64_t>(v > 0 ? v : kDefaultImagePixelLimit);
}

std::optional<std::string> Settings::validate() {
    std::string digits = dayStampDigits();
    if (digits.size() != 3 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return "day_stamp_digits must be exactly three digits";
    std::string zone = timeZone();
    std::unique_ptr<icu::TimeZone> tz(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
    icu::UnicodeString id, id2;
    // ICU answers an unknown name with its "Etc/Unknown" zone, which acts as GMT.
    if (!tz || tz->getID(id) == icu::TimeZone::getUnknown().getID(id2))
        return "time_zone is not a known time zone: " + zone;
    // These repeat the getters' checks but report an unusable value instead of replacing it. An
    // unset key passes by way of its default.
    if (positiveCount("reply_size_limit", kDefaultReplySizeLimit, 1e12) == 0)
        return "reply_size_limit must be a positive number of bytes";
    if (positiveCount("image_pixel_limit", kDefaultImagePixelLimit, 1e12) == 0)
        return "image_pixel_limit must be a positive number of pixels";
    for (std::string_view key : {"http_timeout", "http_total_timeout"})
        if (timeoutSeconds(key, 1) == 0)
            return std::string(key) + " must be a number of seconds from 0.001 to 3600";
    if (!isKnownScreenProfile(screenProfile()))
        return "screen_profile must be 320x480@2, 320x568@2, 375x667@2 or 414x736@3";
    return std::nullopt;
}

bool Settings::isServiceUrlAllowed(std::string_view url) {
    auto lower = [](std::string_view text) {
        std::string out(text);
        for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    size_t schemeEnd = url.find("://");
    // Without :// the scheme is empty and nothing after it is parsed, so the URL is refused.
    std::string scheme = lower(url.substr(0, schemeEnd == std::string_view::npos ? 0 : schemeEnd));
    std::string_view rest = schemeEnd == std::string_view::npos ? std::string_view{} : url.substr(schemeEnd + 3);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // user:password@ never names the host.
    if (auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
    std::string_view host = authority;
    if (!host.empty() && host.front() == '[') {
        // A bracketed IPv6 host keeps its brackets, so [::1]:8080 gives [::1]. Without a closing
        // bracket, find() returns npos, npos + 1 wraps to 0, and the host is empty.
        host = host.substr(0, host.find(']') + 1);
    } else if (auto colon = host.find(':'); colon != std::string_view::npos) {
        host = host.substr(0, colon);
    }
    std::string h = lower(host);
    bool allowed = (scheme == "https" && !h.empty()) ||
                   (scheme == "http" && (h == "127.0.0.1" || h == "localhost" || h == "[::1]"));
    if (!allowed) {
        static std::mutex m;
        // The scheme and host pairs already logged, shared by all threads under m, so each refusal
        // is logged once per process.
        static std::set<std::string> told;
        std::string where = scheme + "://" + std::string(host);
        std::lock_guard lock(m);
        if (told.insert(where).second)
            Log::write("refusing to send requests to " + where + ": only https, or http to this machine");
    }
    return allowed;
}

bool Settings::isKnownScreenProfile(std::string_view profile) {
    return std::find(std::begin(kScreenProfiles), std::end(kScreenProfiles), profile) != std::end(kScreenProfiles);
}

bool Settings::isSecretKey(std::string_view key) {
    // A marker anywhere in the key counts: database_key matches key, and aes_iv matches _iv.
    for (std::string_view marker : {"key", "secret", "password", "token", "_iv"})
        if (key.find(marker) != std::string_view::npos) return true;
    return false;
}

void Settings::overrideValue(std::string_view key, std::string_view value) {
    // The value joins the log's secret list before it is stored.
    if (isSecretKey(key)) Log::addSecret(std::string(value));
    auto& s = settingsState();
    std::lock_guard lock(s.m);
    s.overrides[std::string(key)] = std::string(value);
}

void Settings::reset() {
    auto& s = settingsState();
    std::lock_guard lock(s.m);
    s.overrides.clear();
    // Dropping the environment cache lets a test change a variable and have it read again.
    s.environment.clear();
    s.loaded = false;
    s.file = Json::object();
}

}  // namespace platform
