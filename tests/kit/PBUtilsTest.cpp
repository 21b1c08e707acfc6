/*
 * Tests the static PBUtils helpers against platform test doubles: Screen profiles for screen size
 * and class, Settings overrides for device model, carrier and texts, Reachability for network
 * state, and an Application that records opened URLs. Each test sets inputs, calls a helper and
 * compares. TearDown resets the screen, alerts and application so profiles and alerts do not carry
 * into the next test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kit/PBUtils.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/core/Reachability.h"
#include "platform/graphics/Screen.h"
#include "platform/core/Settings.h"
#include "platform/testing/TestContext.h"

using platform::Reachability;
using platform::ScreenProfile;
using platform::Settings;

namespace {

class PBUtilsTest : public ::testing::Test {
protected:
    platform::testing::TestContext context;
    void TearDown() override {
        platform::Screen::reset();
        platform::AlertView::resetForTests();
        platform::Application::reset();
    }
};

// The class is chosen by pixel height, points times scale. For example 568×2 = 1136 gives one
// class and 667×3 = 2001 gives another, while 667×2.5 = 1667.5 matches none and falls back to the
// default class.
TEST_F(PBUtilsTest, ScreenClassFollowsPixelHeight) {
    struct Case {
        ScreenProfile profile;
        const char* screenClass;
    };
    const std::vector<Case> cases = {
        {{320, 480, 2}, "iPhone4"},  // 960 pixels has no class of its own
        {{320, 568, 2}, "iPhone5"},
        {{375, 667, 2}, "iPhone6"},
        {{414, 736, 3}, "iPhone6+"},
        {{320, 480, 1}, "iPhone3GS"},
        {{375, 667, 3}, "iPhone6+"},   // 2001 pixels
        {{375, 667, 2.5}, "iPhone4"},  // any other height
        // The product is rounded once to single precision: just short of 736 points is still 2208.
        {{414, 736 - 3.66e-5, 3}, "iPhone6+"},
    };
    for (const auto& c : cases) {
        // Each case replaces the screen profile before the helper reads it.
        platform::Screen::setProfile(c.profile);
        EXPECT_EQ(PBUtils::fetchDeviceName(), c.screenClass) << c.profile.name();
    }
}

// Width and height are whole points truncated toward zero, for example 320.9 gives 320. A side
// below one point, such as 0.5 or 0.99, gives -1.
TEST_F(PBUtilsTest, ScreenMetricsInPointsTruncatedOrMinusOne) {
    struct Case {
        ScreenProfile profile;
        int64_t width, height;
    };
    const std::vector<Case> cases = {
        {{414, 736, 3}, 414, 736},
        {{320.9, 480.5, 2}, 320, 480},
        {{0.5, 667, 2}, -1, 667},
        {{375, 0.99, 2}, 375, -1},
    };
    for (const auto& c : cases) {
        platform::Screen::setProfile(c.profile);
        EXPECT_EQ(PBUtils::fetchScreenWidth(), c.width) << c.profile.name();
        EXPECT_EQ(PBUtils::fetchScreenHeight(), c.height) << c.profile.name();
    }
    // Size and bounds come from the same profile, and the bounds always start at the origin.
    platform::Screen::setProfile({320, 568, 2});
    EXPECT_EQ(PBUtils::fetchScreenSize(), (platform::Size{320, 568}));
    EXPECT_EQ(PBUtils::fetchScreenBounds(), (platform::Rect{0, 0, 320, 568}));
}

// The profile can also come from the "screen_profile" setting in width x height @ scale form, read
// when Screen is reset.
TEST_F(PBUtilsTest, ScreenProfileComesFromSettings) {
    Settings::overrideValue("screen_profile", "320x568@2");
    platform::Screen::reset();
    EXPECT_EQ(PBUtils::fetchDeviceName(), "iPhone5");
    EXPECT_EQ(PBUtils::fetchScreenWidth(), 320);
}

// The model name is looked up from the identifier in the "device_model" setting. An unknown
// identifier of the iPad family still maps to the family name, while other unknown identifiers and
// the empty one give nullopt. fetchMachineType returns the raw identifier unchanged.
TEST_F(PBUtilsTest, ModelNameFromHardwareIdentifier) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"x86_64", "iPhone Simulator"},
        {"i386", "iPhone Simulator"},
        {"iPhone1,1", "iPhone"},
        {"iPhone5,2", "iPhone 5(GSM+CDMA)"},
        {"iPhone7,1", "iPhone 6 Plus"},
        {"iPhone7,2", "iPhone 6"},
        {"iPod3,1", "iPod Touch 3G"},
        {"iPod5,1", "iPod Touch 5G"},
        {"iPad2,4", "iPad 2(WiFi + New Chip)"},
        {"iPad4,5", "iPad mini 2(Cellular)"},
        {"iPad9,9", "iPad"},  // unknown iPads are still iPads
        {"iPhone9,1", std::nullopt},
        {"iPod6,1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [id, name] : cases) {
        Settings::overrideValue("device_model", id);
        EXPECT_EQ(PBUtils::fetchDeviceType(), name) << id;
        EXPECT_EQ(PBUtils::fetchMachineType(), id);
    }
}

// Only the iPad family gives the iPad mode; the other families and the simulator identifier all
// give the iPhone mode.
TEST_F(PBUtilsTest, ClientModeFromModelFamily) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"iPad2,1", "iPad"}, {"iPhone7,2", "iPhone"}, {"iPod5,1", "iPhone"}, {"x86_64", "iPhone"}};
    for (const auto& [id, mode] : cases) {
        Settings::overrideValue("device_model", id);
        EXPECT_EQ(PBUtils::fetchClientMode(), mode) << id;
    }
}

// With no provider the carrier is "0". Network codes map onto three carrier names, an empty code
// still gives "0", and unlisted codes such as "04" or "0" give an empty string.
TEST_F(PBUtilsTest, CarrierFromMobileNetworkCode) {
    EXPECT_EQ(PBUtils::fetchDeviceCarrier(), "0");  // no provider
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "0"},      {"00", "移动"}, {"02", "移动"}, {"07", "移动"}, {"01", "联通"},
        {"06", "联通"}, {"03", "电信"}, {"05", "电信"}, {"04", ""},     {"0", ""},
    };
    for (const auto& [code, carrier] : cases) {
        Settings::overrideValue("carrier_network_code", code);
        EXPECT_EQ(PBUtils::fetchDeviceCarrier(), carrier) << code;
    }
    Settings::overrideValue("cellular_provider", "no");
    EXPECT_EQ(PBUtils::fetchDeviceCarrier(), "0");
}

// A provider present without any network code counts as an unknown carrier, giving an empty string
// rather than "0".
TEST_F(PBUtilsTest, ProviderWithoutNetworkCodeIsNoKnownCarrier) {
    Settings::overrideValue("cellular_provider", "yes");
    EXPECT_EQ(PBUtils::fetchDeviceCarrier(), "");
}

// fetchNetworkType encodes cellular as 0, WiFi as 1 and no network as 2. An unrecognised
// "network_status" value is treated like no network.
TEST_F(PBUtilsTest, NetworkStateFromReachability) {
    struct Case {
        Reachability::Status status;
        int64_t type;
        bool wifi, cellular, any;
    };
    const std::vector<Case> cases = {
        {Reachability::Status::ReachableViaWWAN, 0, false, true, true},
        {Reachability::Status::ReachableViaWiFi, 1, true, false, true},
        {Reachability::Status::NotReachable, 2, false, false, false},
    };
    for (const auto& c : cases) {
        Reachability::setInternetStatus(c.status);
        EXPECT_EQ(PBUtils::fetchNetworkType(), c.type);
        EXPECT_EQ(PBUtils::fetchWiFiStaus(), c.wifi);
        EXPECT_EQ(PBUtils::fetch3GStaus(), c.cellular);
        EXPECT_EQ(PBUtils::fetchNetworkStaus(), c.any);
    }
    Settings::overrideValue("network_status", "bluetooth");
    EXPECT_EQ(PBUtils::fetchNetworkType(), 2);
    EXPECT_FALSE(PBUtils::fetchNetworkStaus());
}

// Version and name come from the bundle the test context supplies; the other texts pass straight
// through from their settings.
TEST_F(PBUtilsTest, AppAndDeviceTextsFromBundleAndSettings) {
    EXPECT_EQ(PBUtils::fetchAppVersion(), "1.0.0");
    EXPECT_EQ(PBUtils::fetchAppName(), "Pavo");
    Settings::overrideValue("system_version", "7.1.2");
    EXPECT_EQ(PBUtils::fetchSystemVersion(), "7.1.2");
    Settings::overrideValue("device_name", "小王的 iPhone");
    EXPECT_EQ(PBUtils::fetchAliasName(), "小王的 iPhone");
    Settings::overrideValue("image_base_url", "http://img.example.com");
    EXPECT_EQ(PBUtils::fetchPhotoBaseUrl(), "http://img.example.com");
}

// Twenty calls each give 32 uppercase hex digits without dashes. In that form index 12 holds the
// version digit, which must be 4. All twenty must differ.
TEST_F(PBUtilsTest, UuidIsFreshUpperHexWithoutDashes) {
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        std::string uuid = PBUtils::fetchUUIDString();
        ASSERT_EQ(uuid.size(), 32u) << uuid;
        EXPECT_TRUE(std::all_of(uuid.begin(), uuid.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
        })) << uuid;
        EXPECT_EQ(uuid[12], '4') << uuid;  // a random (version 4) UUID
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 20u);
}

// A count of zero or below gives an empty vector. A count n gives each of 0..n-1 once, which is
// checked by sorting and comparing with the identity order.
TEST_F(PBUtilsTest, RandomArrayIsAPermutation) {
    EXPECT_TRUE(PBUtils::makeArrayByRandom(0).empty());
    EXPECT_TRUE(PBUtils::makeArrayByRandom(-3).empty());
    EXPECT_EQ(PBUtils::makeArrayByRandom(1), std::vector<int64_t>{0});
    auto numbers = PBUtils::makeArrayByRandom(50);
    std::sort(numbers.begin(), numbers.end());
    std::vector<int64_t> expected(50);
    for (int64_t i = 0; i < 50; ++i) expected[static_cast<size_t>(i)] = i;
    EXPECT_EQ(numbers, expected);
}

// Tags and entity-escaped tags are both removed. Trimming also strips full-width spaces, and a "<"
// with no closing ">" is kept as text.
TEST_F(PBUtilsTest, FlattenHTMLRemovesTagsAndEscapedTags) {
    struct Case {
        std::string html;
        bool trim;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"<p>你好 <b>world</b></p>", false, "你好 world"},
        {"  <div class=\"a\">x</div>\n", true, "x"},
        {"  <div>x</div>\n", false, "  x\n"},
        {"a &lt;br&gt;b &lt;i&gt;", false, "a b "},
        {"1 < 2 and 3 > 2", false, "1  2"},  // a lone "<" eats up to the next ">"
        {"no markup", true, "no markup"},
        {"<unclosed", false, "<unclosed"},
        {"\u3000全角\u3000", true, "全角"},
        {"", true, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(PBUtils::flattenHTML(c.html, c.trim), c.text) << c.html;
}

TEST_F(PBUtilsTest, TelephoneCallCleansTheNumberOrRefusesWithoutTelephony) {
    platform::Application::reset();
    platform::Application::shared().installScheme("telprompt");
    Settings::overrideValue("device_model", "iPhone7,2");
    PBUtils::makeTelephoneCall("+86-010-(1234)5678#1*2,3;4");
    EXPECT_EQ(platform::Application::shared().openedURLs(), std::vector<std::string>{"telprompt://86010123456781234"});
    EXPECT_EQ(platform::AlertView::visibleAlert(), nullptr);

    for (const char* id : {"iPod5,1", "iPad2,1", "x86_64"}) {
        platform::AlertView::resetForTests();
        Settings::overrideValue("device_model", id);
        PBUtils::makeTelephoneCall("10086");
        auto alert = platform::AlertView::visibleAlert();
        ASSERT_NE(alert, nullptr) << id;
        EXPECT_EQ(alert->title(), "提示");
        EXPECT_EQ(alert->message(), "设备不支持电话功能");
        EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"确定"});
    }
    EXPECT_EQ(platform::Application::shared().openedURLs().size(), 1u);
}

}  // namespace
