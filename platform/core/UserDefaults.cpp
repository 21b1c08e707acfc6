/*
 * Holds the preferences as one JSON object in memory, loaded lazily from Preferences.json in the
 * data folder and written back whole after each set or remove. One mutex guards the object and its
 * loaded flag. Reads go through value(), and in the typed getters a missing value reads as 0 or an
 * empty string.
 */
#include "platform/core/UserDefaults.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"

namespace fs = std::filesystem;

namespace platform {

namespace {
struct DefaultsState {
    std::mutex m;
    bool loaded = false;
    Json values = Json::object();
};
DefaultsState& defaultsState() {
    static DefaultsState s;
    return s;
}
std::string defaultsFilePath() { return Paths::dataFolder() + "/Preferences.json"; }

void loadLocked(DefaultsState& s) {
    if (s.loaded) return;
    s.loaded = true;
    // Cleared first, so a missing or invalid file leaves an empty set rather than values from
    // before reset().
    s.values = Json::object();
    std::ifstream in(defaultsFilePath(), std::ios::binary);
    if (!in) return;
    std::stringstream buf;
    buf << in.rdbuf();
    if (auto parsed = parseJson(buf.str()); parsed && parsed->is_object()) s.values = std::move(*parsed);
}

void saveLocked(const DefaultsState& s) {
    std::error_code ec;
    fs::create_directories(Paths::dataFolder(), ec);
    // The content goes to a side file that is then renamed over the real one. A write that fails
    // part-way returns before the rename and leaves the old file as it was.
    std::string tmp = defaultsFilePath() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << s.values.dump(2, ' ', false, Json::error_handler_t::replace);
        if (!out) {
            logLine("defaults: could not write preferences");
            return;
        }
    }
    fs::rename(tmp, defaultsFilePath(), ec);
}
}  // namespace

std::optional<Json> UserDefaults::value(std::string_view key) {
    auto& s = defaultsState();
    std::lock_guard lock(s.m);
    loadLocked(s);
    if (const Json* v = member(s.values, key)) return *v;
    return std::nullopt;
}

void UserDefaults::set(std::string_view key, Json value) {
    auto& s = defaultsState();
    std::lock_guard lock(s.m);
    // Loaded before changing, so saving cannot drop values on disk that were never read.
    loadLocked(s);
    s.values[std::string(key)] = std::move(value);
    saveLocked(s);
}

void UserDefaults::remove(std::string_view key) {
    auto& s = defaultsState();
    std::lock_guard lock(s.m);
    loadLocked(s);
    s.values.erase(std::string(key));
    saveLocked(s);
}

double UserDefaults::doubleForKey(std::string_view key) {
    auto v = value(key);
    return v ? doubleValue(*v) : 0;
}

std::string UserDefaults::stringForKey(std::string_view key) {
    auto v = value(key);
    // Booleans, arrays, objects and null give an empty string, not their JSON text.
    return v && (v->is_string() || v->is_number()) ? textValue(*v) : std::string();
}

void UserDefaults::reset() {
    auto& s = defaultsState();
    std::lock_guard lock(s.m);
    s.loaded = false;
    s.values = Json::object();
}

}  // namespace platform
