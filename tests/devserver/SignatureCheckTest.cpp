/*
 * Tests the pieces behind request signing: the hex digests, the day stamp and the signature check.
 * Each test is table-driven and calls the functions directly, without a server. The signature case
 * builds the expected sign the same way a client would, so it shows the exact layout `isValidSign`
 * accepts.
 */
#include <gtest/gtest.h>

#include "RawClient.h"
#include "devserver/DayStamp.h"
#include "devserver/Digest.h"
#include "devserver/SignatureCheck.h"

namespace {

TEST(DigestTest, KnownAnswers) {
    // Fixed inputs, including the empty string, must give these exact lowercase hex digests.
    EXPECT_EQ(devserver::sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(devserver::sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(devserver::md5Hex("123456"), "e10adc3949ba59abbe56e057f20f883e");
    // Two calls must differ, and 16 random bytes must come out as 32 hex characters.
    EXPECT_NE(devserver::randomHex(16), devserver::randomHex(16));
    EXPECT_EQ(devserver::randomHex(16).size(), 32u);
}

TEST(DayStampTest, GregorianDateInTheZoneWithTheFixedDigits) {
    struct Case {
        double at;
        std::string zone;
        std::string digits;
        std::string stamp;
    };
    // The same instant gives different stamps in different zones. A `digits` string of a different
    // length, or an unknown zone, gives an empty stamp instead of an error.
    const std::vector<Case> cases = {
        {1231120800, "Asia/Shanghai", "739", "097013059"},
        {1798734600, "Asia/Shanghai", "739", "277013019"},
        {1798734600, "America/New_York", "739", "267123319"},
        {1773540000, "Asia/Shanghai", "12", ""},
        {1773540000, "No/Such_Zone", "739", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(devserver::dayStamp(c.at, c.zone, c.digits), c.stamp) << c.at << c.zone;
}

TEST(SignatureCheckTest, AcceptsOnlyTheExactDigestOverValuesTokenAndUuid) {
    // A multimap orders its entries by key, and "IdCard" sorts before "aid" because uppercase
    // letters come first. The values therefore join as "IA", not in insertion order.
    const std::multimap<std::string, std::string> params = {{"aid", "A"}, {"IdCard", "I"}};
    const std::vector<std::string> stamps = {"267033159"};
    const std::string uuid = "0123456789ABCDEF0123456789ABCDEF";
    // The sign is the lowercase SHA-1 hex of stamp + joined values + "#" + token + "#" + uuid,
    // followed by "@" and the same uuid.
    const std::string good = devserver::sha1Hex("267033159IA#tok#" + uuid) + "@" + uuid;
    std::string upperDigest = good;
    // Uppercases only the 40 digest characters and leaves the separator and uuid as they are.
    for (size_t i = 0; i < 40; ++i) upperDigest[i] = static_cast<char>(std::toupper(upperDigest[i]));
    std::string lowerUuid = devserver::sha1Hex("267033159IA#tok#" + std::string("0123456789abcdef0123456789abcdef")) +
                            "@0123456789abcdef0123456789abcdef";
    struct Case {
        std::string name;
        std::string sign;
        std::string token;
        bool valid;
    };
    // The digest must match exactly. It must be lowercase, with the uuid uppercase as given. The
    // "@" separator and a non-empty uuid are both required, and the values must be joined in key
    // order.
    const std::vector<Case> cases = {
        {"good", good, "tok", true},
        {"other token", good, "", false},
        {"uppercase digest", upperDigest, "tok", false},
        {"lowercase uuid", lowerUuid, "tok", false},
        {"no uuid", good.substr(0, 41), "tok", false},
        {"no separator", good.substr(0, 40) + "#" + uuid, "tok", false},
        {"empty", "", "tok", false},
        {"values in insertion order", devserver::sha1Hex("267033159AI#tok#" + uuid) + "@" + uuid, "tok", false},
    };
    for (const auto& c : cases) EXPECT_EQ(devserver::isValidSign(c.sign, params, c.token, stamps), c.valid) << c.name;
    // The sign is valid only against a stamp it was built with. A different stamp, or an empty
    // one, rejects it.
    EXPECT_FALSE(devserver::isValidSign(good, params, "tok", {"267033149"}));
    EXPECT_FALSE(devserver::isValidSign(good, params, "tok", {""}));
}

}  // namespace
