/*
 * Checks the signature the API client adds to requests. The plain text is the day stamp, then the
 * parameter values in key order, then '#', the login token and '#'. That text plus a new uppercase
 * uuid is hashed with SHA-1, and the result is returned as digest@uuid. The database is reset
 * around each test so no stored login carries over from one test to the next.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "ApiTestSupport.h"
#include "kit/StringExtension.h"
#include "services/api/BaseAPISignature.h"

namespace {

class SignatureTest : public ::testing::Test {
protected:
    void SetUp() override { PVADatabaseManager::resetForTests(); }
    void TearDown() override { PVADatabaseManager::resetForTests(); }

    // Splits a "Sign" value and checks that its digest is SHA-1 of `plainWithoutUuid` + uuid.
    static void expectSignedOver(const std::string& sign, const std::string& plainWithoutUuid) {
        // Forty lowercase hex digits, '@', then thirty-two uppercase hex digits; substr(41) skips
        // the digest and the '@'.
        ASSERT_TRUE(std::regex_match(sign, std::regex("[0-9a-f]{40}@[0-9A-F]{32}"))) << sign;
        std::string uuid = sign.substr(41);
        EXPECT_EQ(sign.substr(0, 40), SHA1(plainWithoutUuid + uuid)) << plainWithoutUuid;
    }

    platform::testing::TestContext context;  // 2026-03-15 10:00 in Asia/Shanghai; digits "739"
};

TEST_F(SignatureTest, PlainTextWithoutLoginHasNothingBetweenTheHashes) {
    expectSignedOver(BaseAPISignature::generateSignedString({}), "267033159##");
    // The keys sort as aid then uid, so the values 7 and 42 give "742" between the stamp and the
    // hashes.
    expectSignedOver(BaseAPISignature::generateSignedString({{"uid", "42"}, {"aid", "7"}}), "267033159742##");
}

TEST_F(SignatureTest, PlainTextWithLoginCarriesTheToken) {
    storeLogin("10001", "tok-abc");
    expectSignedOver(BaseAPISignature::generateSignedString({}), "267033159#tok-abc#");
    // password sorts before userName, so "pw" comes before "138".
    expectSignedOver(BaseAPISignature::generateSignedString({{"userName", "138"}, {"password", "pw"}}),
                     "267033159pw138#tok-abc#");
}

TEST_F(SignatureTest, ValuesFollowKeysInCharacterCodeOrder) {
    // Upper case sorts before lower case: "IdCard" before "aid", whatever the insertion order.
    APIParameters parameters;
    parameters["aid"] = "A";
    parameters["IdCard"] = "I";
    parameters["Zeta"] = "Z";
    parameters["_x"] = "_";
    // 'I' (0x49) < 'Z' (0x5A) < '_' (0x5F) < 'a' (0x61), which gives IZ_A.
    expectSignedOver(BaseAPISignature::generateSignedString(parameters), "267033159IZ_A##");
}

TEST_F(SignatureTest, DayStampPadsAndTakesTheDateInTheDeviceTimeZone) {
    struct Case {
        double at;
        std::string timeZone;
        std::string digits;
        std::string stamp;
    };
    // The stamp is the two-digit year, the first configured digit, the two-digit month, the second
    // digit, the two-digit day and the third digit; the "739" and "123" rows for the same instant
    // differ only in those three positions.
    const std::vector<Case> cases = {
        {1231120800, "Asia/Shanghai", "739", "097013059"},  // 2009-01-05: year 09, month and day padded
        {1773540000, "Asia/Shanghai", "739", "267033159"},
        {1798734600, "Asia/Shanghai", "739", "277013019"},  // 16:30 UTC on Dec 31 is already Jan 1 in Shanghai
        {1798734600, "America/New_York", "739", "267123319"},
        {1286639999, "Asia/Shanghai", "739", "107103099"},  // one second before midnight
        {1286639999 + 1, "Asia/Shanghai", "739", "107103109"},
        {1773540000, "Asia/Shanghai", "123", "261032153"},
    };
    for (const auto& c : cases) {
        platform::Clock::set(c.at);
        platform::Settings::overrideValue("time_zone", c.timeZone);
        platform::Settings::overrideValue("day_stamp_digits", c.digits);
        EXPECT_EQ(BaseAPISignature::generateTimestampString(), c.stamp) << c.at << " " << c.timeZone;
    }
}

TEST_F(SignatureTest, EverySignatureHasAFreshUuid) {
    std::set<std::string> signs, uuids;
    for (int i = 0; i < 20; ++i) {
        std::string sign = BaseAPISignature::generateSignedString({{"aid", "1"}});
        signs.insert(sign);
        uuids.insert(sign.substr(41));
        std::string uuid = BaseAPISignature::generateUUIDString();
        // Thirty-two uppercase hex digits with a 4 as the 13th and 8, 9, A or B as the 17th: the
        // random-UUID layout without hyphens.
        EXPECT_TRUE(std::regex_match(uuid, std::regex("[0-9A-F]{12}4[0-9A-F]{3}[89AB][0-9A-F]{15}"))) << uuid;
    }
    EXPECT_EQ(signs.size(), 20u);  // same clock second, same parameters
    EXPECT_EQ(uuids.size(), 20u);
}

}  // namespace
