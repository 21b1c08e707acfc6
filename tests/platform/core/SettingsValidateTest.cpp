/*
 * Checks three things about Settings: validate names the key of each override that cannot work,
 * size limits and time-outs fall back to their defaults when unusable, and isServiceUrlAllowed
 * accepts https to any host but plain http only to loopback. Each case gets its own TestContext,
 * so overrides never carry from one case to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Settings.h"
#include "platform/testing/TestContext.h"

using platform::Settings;

namespace {

// One override: the key, its raw text, and whether validate should accept it.
struct Case {
    std::string key;
    std::string value;
    bool works;
};

// A setting that cannot work stops the program with its name, instead of every
// request being refused by the server with no hint why.
TEST(SettingsValidateTest, EachSettingThatCannotWorkIsNamed) {
    // By the table, day_stamp_digits takes exactly three ASCII digits and time_zone a known zone
    // name. Limits need a positive integer, and http_timeout a finite number above 0 and at most
    // 3600. screen_profile takes only the listed sizes, with no trailing space.
    const std::vector<Case> cases = {
        {"day_stamp_digits", "739", true},
        {"day_stamp_digits", "000", true},
        {"day_stamp_digits", "73", false},
        {"day_stamp_digits", "7390", false},
        {"day_stamp_digits", "7a9", false},
        {"day_stamp_digits", " 73", false},
        {"day_stamp_digits", "", false},
        {"day_stamp_digits", "７３９", false},
        {"time_zone", "Asia/Shanghai", true},
        {"time_zone", "America/New_York", true},
        {"time_zone", "GMT", true},
        {"time_zone", "UTC", true},
        {"time_zone", "Asia/Shangahi", false},
        {"time_zone", "Mars/Olympus", false},
        {"time_zone", "Etc/Unknown", false},
        {"time_zone", "", false},
        {"reply_size_limit", "1048576", true},
        {"reply_size_limit", "0", false},
        {"reply_size_limit", "-5", false},
        {"reply_size_limit", "lots", false},
        {"image_pixel_limit", "2742336", true},
        {"image_pixel_limit", "0", false},
        {"image_pixel_limit", "", false},
        {"image_pixel_limit", "1e300", false},
        {"image_pixel_limit", "nan", false},
        // A time-out that is off, negative, not a number or beyond any clock
        // would let a stalled transfer run for ever.
        {"http_timeout", "25", true},
        {"http_timeout", "0.3", true},
        {"http_timeout", "3600", true},
        {"http_timeout", "0", false},
        {"http_timeout", "-1", false},
        {"http_timeout", "nan", false},
        {"http_timeout", "inf", false},
        {"http_timeout", "abc", false},
        {"http_timeout", "", false},
        {"http_timeout", "1e300", false},
        {"http_timeout", "3601", false},
        {"http_total_timeout", "60", true},
        {"http_total_timeout", "0.5", true},
        {"http_total_timeout", "0", false},
        {"http_total_timeout", "-60", false},
        {"http_total_timeout", "NaN", false},
        {"http_total_timeout", "1e300", false},
        {"screen_profile", "320x480@2", true},
        {"screen_profile", "320x568@2", true},
        {"screen_profile", "375x667@2", true},
        {"screen_profile", "414x736@3", true},
        {"screen_profile", "infxinf@inf", false},
        {"screen_profile", "400x800@2", false},
        {"screen_profile", "375x667@2 ", false},
        {"screen_profile", "", false},
    };
    for (const auto& c : cases) {
        platform::testing::TestContext context;
        // The defaults validate first, so any message afterwards comes from the overridden key.
        EXPECT_EQ(Settings::validate(), std::nullopt) << "defaults";
        Settings::overrideValue(c.key, c.value);
        auto message = Settings::validate();
        if (c.works) {
            EXPECT_EQ(message, std::nullopt) << c.key << "=" << c.value;
        } else {
            ASSERT_TRUE(message) << c.key << "=" << c.value;
            // The message must contain the key's name, so the failing setting can be found.
            EXPECT_NE(message->find(c.key), std::string::npos) << *message;
        }
    }
}

TEST(SettingsValidateTest, LimitsFallBackToTheirDefaultsWhenUnusable) {
    platform::testing::TestContext context;
    const size_t replyDefault = Settings::replySizeLimit();
    const int64_t pixelDefault = Settings::imagePixelLimit();
    EXPECT_GE(replyDefault, 1024u * 1024u);
    EXPECT_GE(pixelDefault, 1242 * 2208);  // the largest picture the screens show
    Settings::overrideValue("reply_size_limit", "1000");
    Settings::overrideValue("image_pixel_limit", "500");
    EXPECT_EQ(Settings::replySizeLimit(), 1000u);
    EXPECT_EQ(Settings::imagePixelLimit(), 500);
    // A request must never run without a bound, even under a broken setting.
    Settings::overrideValue("reply_size_limit", "0");
    Settings::overrideValue("image_pixel_limit", "nonsense");
    EXPECT_EQ(Settings::replySizeLimit(), replyDefault);
    EXPECT_EQ(Settings::imagePixelLimit(), pixelDefault);
}

TEST(SettingsValidateTest, TimeOutsFallBackToTheirDefaultsWhenUnusable) {
    platform::testing::TestContext context;
    EXPECT_EQ(Settings::httpTimeout(), 25);
    EXPECT_EQ(Settings::httpTotalTimeout(), 60);
    Settings::overrideValue("http_timeout", "0.3");
    Settings::overrideValue("http_total_timeout", "2");
    // A fractional time-out is kept as given.
    EXPECT_EQ(Settings::httpTimeout(), 0.3);
    EXPECT_EQ(Settings::httpTotalTimeout(), 2);
    // Each bad value, set on both keys, makes both readers return their defaults of 25 and 60.
    for (const char* bad : {"0", "-1", "nan", "abc", "1e300", "inf"}) {
        Settings::overrideValue("http_timeout", bad);
        Settings::overrideValue("http_total_timeout", bad);
        EXPECT_EQ(Settings::httpTimeout(), 25) << bad;
        EXPECT_EQ(Settings::httpTotalTimeout(), 60) << bad;
    }
}

}  // namespace

namespace {

// Requests carry the password digest and the login token: plain http only ever
// goes to this machine.
TEST(ServiceUrlTest, OnlyHttpsOrPlainHttpToThisMachine) {
    platform::testing::TestContext context;
    const std::vector<std::pair<std::string, bool>> cases = {
        {"https://api.example.com/", true},
        {"HTTPS://api.example.com:8443/v1/", true},
        {"http://127.0.0.1:8080/", true},
        {"http://localhost/", true},
        {"http://LOCALHOST:9/x", true},
        {"http://[::1]:8080/", true},
        {"http://api.example.com/", false},
        {"http://127.0.0.1.example.com/", false},
        {"http://localhost.example.com/", false},
        {"http://127.0.0.1@example.com/", false},
        {"ftp://127.0.0.1/", false},
        {"127.0.0.1:8080/", false},
        {"https:///nohost", false},
        {"", false},
    };
    for (const auto& [url, allowed] : cases) EXPECT_EQ(platform::Settings::isServiceUrlAllowed(url), allowed) << url;
}

}  // namespace
