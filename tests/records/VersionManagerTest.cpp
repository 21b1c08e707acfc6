/*
 * Checks VersionManager's splash decision against a version mark stored in tbl_versioninfo, and
 * checks that updateVersion stores the build version as that mark. Each case points the resources
 * path at a bundle of its own whose Info.json carries the build version the case chooses.
 */
#include <filesystem>

#include "RecordsFixture.h"
#include "services/records/VersionInfo.h"
#include "services/records/VersionManager.h"

namespace fs = std::filesystem;

// A bundle of its own whose build version the case chooses.
class VersionManagerTest : public RecordsTest {
protected:
    // Copies the two data files from the real bundle and writes an Info.json with the given
    // CFBundleVersion; overwrite_existing lets each loop case call this again on the same folder.
    void useBuildVersion(const std::string& version) {
        const std::string bundle = context.dataFolder() + "/bundle";
        fs::create_directories(bundle);
        for (const char* name : {"settings.json", "PVADatabase.db"})
            fs::copy_file(original + "/" + name, bundle + "/" + name, fs::copy_options::overwrite_existing);
        writeFile(bundle + "/Info.json", R"({"CFBundleVersion": ")" + version + R"("})");
        platform::Bundle::setResourcesPathForTests(bundle);
    }

    // Captured when the fixture is built, before any case redirects the resources path, so later
    // copies still come from the real bundle.
    const std::string original = platform::Bundle::resourcesPath();
};

TEST_F(VersionManagerTest, SplashShowsWhenTheBuildIsNewerThanTheStoredMark) {
    struct Case {
        const char* stored;  // nullptr: no mark stored
        const char* build;
        bool splash;
    };
    const Case cases[] = {
        {nullptr, "9", true},
        {"12", "9", false},  // numeric, not text order
        {"1.0", "1.1", true},
        {"9", "9", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.stored ? c.stored : "none") << " -> " << c.build);
        relaunch();
        // Deleting the database between cases keeps a mark saved by the previous case from being
        // read.
        fs::remove(PVADatabaseManager::getDBPath());
        useBuildVersion(c.build);
        if (c.stored) {
            VersionInfo mark;
            mark.mVerId = VersionInfo::kMarkId;
            mark.mVersion = c.stored;
            ASSERT_TRUE(mark.saveItem());
        }
        EXPECT_EQ(VersionManager::sharedInstance()->showSplash(), c.splash);
    }
}

TEST_F(VersionManagerTest, UpdateVersionStoresTheBuildVersionAsTheMark) {
    useBuildVersion("15");
    EXPECT_FALSE(VersionInfo().isHasItem());
    EXPECT_TRUE(VersionManager::sharedInstance()->updateVersion());
    VersionInfo mark;
    EXPECT_EQ(mark.mVerId, VersionInfo::kMarkId);
    EXPECT_EQ(mark.mVersion, "15");
    EXPECT_FALSE(VersionManager::sharedInstance()->showSplash());
    EXPECT_TRUE(VersionManager::sharedInstance()->updateVersion());
    // A second updateVersion with the same build leaves one row, not two.
    EXPECT_EQ(rowCount("tbl_versioninfo"), 1);
    EXPECT_FALSE(VersionManager::sharedInstance()->checkVersion());
}
