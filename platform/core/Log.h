#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace platform {

// The system log. Every line passes through redaction: registered secrets
// (keys, tokens) are replaced by "<redacted>" before anything is written.
class Log {
public:
    static void write(std::string_view line);
    static void addSecret(std::string secret);
    static std::string redact(std::string_view text);
    // Tests: capture lines instead of writing them to stderr; an empty sink restores stderr.
    static void setSink(std::function<void(const std::string&)> sink);
};

template <typename... Args>
void logLine(fmt::format_string<Args...> format, Args&&... args) {
    Log::write(fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace platform
