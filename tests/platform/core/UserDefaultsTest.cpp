/*
 * Checks that UserDefaults values survive reset, which rereads the stored file in the data folder.
 * Also checks that a Preferences.json holding anything but a JSON object reads as empty and is
 * replaced by the next set.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/Bundle.h"
#include "platform/core/UserDefaults.h"
#include "platform/testing/TestContext.h"

using namespace platform;

class UserDefaultsTest : public ::testing::Test {
protected:
    platform::testing::TestContext context;
};

TEST_F(UserDefaultsTest, ValuesOutliveTheProcessThatWroteThem) {
    UserDefaults::set("latitude", "31.230400");
    UserDefaults::set("launches", 3);
    UserDefaults::set("gone", "soon");
    UserDefaults::remove("gone");
    UserDefaults::reset();  // as a new process would find the data folder
    EXPECT_EQ(UserDefaults::stringForKey("latitude"), "31.230400");
    // An integer that was set reads back through doubleForKey.
    EXPECT_EQ(UserDefaults::doubleForKey("launches"), 3);
    EXPECT_FALSE(UserDefaults::value("gone"));
    // A key never set reads as an empty string and as 0.
    EXPECT_EQ(UserDefaults::stringForKey("never set"), "");
    EXPECT_EQ(UserDefaults::doubleForKey("never set"), 0);
}

TEST_F(UserDefaultsTest, ABrokenFileReadsAsEmptyAndIsReplacedOnTheNextWrite) {
    // "[1, 2]" and "\"text\"" are valid JSON but not objects, so they count as broken here too.
    for (const char* bytes : {"{not json", "[1, 2]", "\"text\"", ""}) {
        SCOPED_TRACE(bytes);
        // The temporary stream writes and closes within this statement, before reset reads the
        // file.
        std::ofstream(Paths::dataFolder() + "/Preferences.json", std::ios::binary | std::ios::trunc) << bytes;
        UserDefaults::reset();
        EXPECT_FALSE(UserDefaults::value("key"));
        UserDefaults::set("key", "value");
        UserDefaults::reset();
        EXPECT_EQ(UserDefaults::stringForKey("key"), "value");
    }
}
