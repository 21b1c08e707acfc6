#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Foundation.h"

namespace platform {

// Small persisted preferences, kept as one JSON file in the data folder and
// written through on every change.
class UserDefaults {
public:
    static std::optional<Json> value(std::string_view key);
    static void set(std::string_view key, Json value);
    static void remove(std::string_view key);
    static double doubleForKey(std::string_view key);
    static std::string stringForKey(std::string_view key);
    // Forgets what is in memory; the next read loads the file of the current data folder.
    static void reset();
};

}  // namespace platform
