/*
 * Resolves the resources and data folders. Process-wide overrides are kept under one mutex and
 * checked before the environment, settings or defaults. Info values come from Info.json in the
 * current resources folder, parsed once and cached until that folder changes. Backup exclusion is
 * stored as a user extended attribute on the file.
 */
#include "platform/core/Bundle.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/core/Foundation.h"
#include "platform/core/Settings.h"

namespace fs = std::filesystem;

namespace platform {

namespace {
constexpr const char* kBackupAttribute = "user.pavo.exclude-from-backup";

struct BundleState {
    std::mutex m;
    std::string resources;
    std::string data;
};
BundleState& bundleState() {
    static BundleState s;
    return s;
}

// The program does not move while it runs: looked up once, not on every request.
const std::string& programFolder() {
    // If the link cannot be read, the current directory stands in for the program folder.
    static const std::string folder = [] {
        std::error_code ec;
        auto exe = fs::read_symlink("/proc/self/exe", ec);
        return ec ? std::string(".") : exe.parent_path().string();
    }();
    return folder;
}
}  // namespace

std::string Bundle::resourcesPath() {
    auto& s = bundleState();
    std::lock_guard lock(s.m);
    // A test override wins over the environment variable, which wins over the program's folder; an
    // empty environment value is ignored.
    if (!s.resources.empty()) return s.resources;
    if (const char* env = std::getenv("PAVO_RESOURCES_DIR"); env && *env) return env;
    return programFolder() + "/resources";
}

std::optional<std::string> Bundle::pathForResource(std::string_view name) {
    // Names containing ".." are refused so a lookup cannot climb out of the resources folder,
    // though the name may still hold subfolders.
    if (name.empty() || name.find("..") != std::string_view::npos) return std::nullopt;
    std::string path = resourcesPath() + "/" + std::string(name);
    std::error_code ec;
    // Only regular files count: a directory, a missing file or a filesystem error all give none.
    if (fs::is_regular_file(path, ec)) return path;
    return std::nullopt;
}

std::string Bundle::infoValue(std::string_view key) {
    // The bundle does not change while the app runs: read Info.json once per
    // resources folder rather than on every request header.
    static std::mutex cacheMutex;
    static std::string cachedFolder;
    static Json cachedInfo;
    // The path is resolved before cacheMutex is taken, so the bundle mutex is never held at the
    // same time as it.
    std::string folder = resourcesPath();
    std::lock_guard lock(cacheMutex);
    if (folder != cachedFolder) {
        cachedFolder = folder;
        // A missing or unparsable file leaves an empty object, so every key reads as empty until
        // the folder changes.
        cachedInfo = Json::object();
        std::ifstream in(folder + "/Info.json", std::ios::binary);
        std::stringstream buf;
        if (in) buf << in.rdbuf();
        if (auto info = parseJson(buf.str())) cachedInfo = std::move(*info);
    }
    // memberText turns numbers and booleans into text, so a numeric value still reads back as a
    // string.
    return memberText(cachedInfo, key).value_or("");
}

void Bundle::setResourcesPathForTests(std::string path) {
    auto& s = bundleState();
    std::lock_guard lock(s.m);
    s.resources = std::move(path);
}

std::string Paths::dataFolder() {
    {
        auto& s = bundleState();
        std::lock_guard lock(s.m);
        if (!s.data.empty()) return s.data;
    }
    auto configured = Settings::string("data_dir");
    if (!configured.empty()) return configured;
    const char* home = std::getenv("HOME");
    // A missing or empty HOME falls back to a folder inside the current directory.
    return std::string(home && *home ? home : ".") + "/.pavo";
}

std::string Paths::documentsFolder() {
    std::string docs = dataFolder() + "/Documents";
    std::error_code ec;
    // Creation errors are ignored, and the path is returned whether or not the folder exists.
    fs::create_directories(docs, ec);
    return docs;
}

void Paths::setDataFolder(std::string path) {
    auto& s = bundleState();
    std::lock_guard lock(s.m);
    s.data = std::move(path);
}

bool Paths::setExcludedFromBackup(const std::string& path, bool excluded) {
    if (excluded) return setxattr(path.c_str(), kBackupAttribute, "1", 1, 0) == 0;
    // Clearing an attribute that is not there still counts as success.
    return removexattr(path.c_str(), kBackupAttribute) == 0 || errno == ENODATA;
}

bool Paths::isExcludedFromBackup(const std::string& path) {
    char value[4] = {};
    // Only the one-byte value "1" reads as excluded; any other value, including one too long for
    // the buffer, reads as not excluded.
    return getxattr(path.c_str(), kBackupAttribute, value, sizeof value) == 1 && value[0] == '1';
}

}  // namespace platform
