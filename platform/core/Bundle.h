#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The app bundle: the resources folder laid out by the build (images, settings,
// the seed database) and the info values in resources/Info.json.
class Bundle {
public:
    // PAVO_RESOURCES_DIR when set, else "resources" beside the running program.
    static std::string resourcesPath();
    // The full path of a resource by file name, when it exists.
    static std::optional<std::string> pathForResource(std::string_view name);
    // An info value such as "CFBundleShortVersionString"; empty when absent.
    static std::string infoValue(std::string_view key);
    static void setResourcesPathForTests(std::string path);
};

// The data folder chosen at start (settings "data_dir"), with the Documents
// folder inside it.
class Paths {
public:
    static std::string dataFolder();
    static std::string documentsFolder();  // created on first use
    static void setDataFolder(std::string path);

    // The backup-exclusion mark, kept as an extended attribute on the file.
    static bool setExcludedFromBackup(const std::string& path, bool excluded);
    static bool isExcludedFromBackup(const std::string& path);
};

}  // namespace platform
