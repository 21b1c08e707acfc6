#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The build's configuration: resources/settings.json, each value overridable by
// an environment variable named PAVO_ plus the key in upper case
// (api_base_url -> PAVO_API_BASE_URL). Secret values never reach the log.
class Settings {
public:
    static std::string string(std::string_view key, std::string_view fallback = "");
    static double number(std::string_view key, double fallback = 0);
    static std::optional<std::string> find(std::string_view key);

    // Typed readings of the common keys.
    static std::string apiBaseUrl();       // ends in "/"
    static std::string imageBaseUrl();
    static std::string dayStampDigits();   // the three fixed digits of the request day stamp
    static std::string databaseKey();      // secret
    static std::string timeZone();         // IANA name, e.g. "Asia/Shanghai"
    static double httpTimeout();           // seconds without a byte of answer
    static double httpTotalTimeout();      // seconds a whole transfer may take
    static std::string screenProfile();    // e.g. "375x667@2"
    static size_t replySizeLimit();        // bytes of a reply body; a longer reply is unreadable
    static int64_t imagePixelLimit();      // decoded pixels of a picture from the network

    // The first setting that cannot work, as a message naming it; nullopt when
    // all can. The program refuses to start on a message.
    static std::optional<std::string> validate();

    static bool isSecretKey(std::string_view key);

    // The phone screens the app runs on ("375x667@2" and the like).
    static bool isKnownScreenProfile(std::string_view profile);

    // Whether the app may send requests to `url`: https anywhere, plain http
    // only to this machine (127.0.0.1, localhost, [::1]). A refusal is logged
    // once per scheme and host, without the rest of the URL (queries carry
    // credentials).
    static bool isServiceUrlAllowed(std::string_view url);

    // Tests: set a value above the file and the environment, or drop all overrides
    // and read the file again.
    static void overrideValue(std::string_view key, std::string_view value);
    static void reset();
};

}  // namespace platform
