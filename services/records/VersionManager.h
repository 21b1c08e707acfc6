#pragma once

#include <memory>

// Compares the stored version mark with the bundle's build version.
class VersionManager {
public:
    static std::shared_ptr<VersionManager> sharedInstance();

    // Whether the build is newer than the stored mark; true when no mark is stored.
    bool showSplash();
    bool checkVersion();
    // Stores the bundle's build version as the mark.
    bool updateVersion();
};
