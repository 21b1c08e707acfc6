/*
 * Compares the bundle's CFBundleVersion with the stored mark and writes it back as the new mark.
 * Each call builds a fresh VersionInfo, so the database is read anew every time.
 */
#include "services/records/VersionManager.h"

#include <string>

#include "kit/StringVersion.h"
#include "platform/core/Bundle.h"
#include "services/records/VersionInfo.h"

namespace {
std::string buildVersion() { return platform::Bundle::infoValue("CFBundleVersion"); }
}  // namespace

std::shared_ptr<VersionManager> VersionManager::sharedInstance() {
    static const auto instance = std::make_shared<VersionManager>();
    return instance;
}

bool VersionManager::showSplash() {
    const std::string build = buildVersion();
    VersionInfo mark;
    if (!mark.mVersion || mark.mVersion->empty()) return true;
    return systemVersionGreaterThan(build, *mark.mVersion);
}

bool VersionManager::checkVersion() { return false; }

bool VersionManager::updateVersion() {
    VersionInfo mark;
    // Set explicitly, because without a stored row the constructor leaves mVerId at 0.
    mark.mVerId = VersionInfo::kMarkId;
    mark.mVersion = buildVersion();
    return mark.saveItem();
}
