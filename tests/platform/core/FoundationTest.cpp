/*
 * Checks the loose value readers: integer, double and text forms of JSON values and strings,
 * member lookups that give empty results on any shape, JSON parsing that refuses broken input,
 * UTF-16 counting and cutting of UTF-8 text, and redaction of secrets from log lines. Most tests
 * loop over a table of cases and stream the input into the failure message. The log test installs
 * a sink, registers secrets, logs one line and clears the sink again before asserting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Foundation.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/testing/TestContext.h"

using namespace platform;

TEST(FoundationValues, IntegerValueOfTextAndJson) {
    struct Case {
        Json value;
        int64_t expected;
    };
    const std::vector<Case> cases = {
        {"1", 1},           {"  42abc", 42},  {"-7", -7},     {"+3", 3},     {"abc", 0},
        {"", 0},            {"1.9", 1},       {1, 1},         {1.9, 1},      {-1.9, -1},
        {true, 1},          {false, 0},       {nullptr, 0},   {Json::array({1}), 0},
        {Json::object(), 0}, {"99999999999999999999", INT64_MAX}, {1e300, INT64_MAX},
    };
    // The table expects leading spaces skipped and trailing junk ignored, doubles cut toward zero
    // (-1.9 gives -1), booleans as 1 and 0, null, arrays and objects as 0, and overflow held at
    // INT64_MAX.
    for (const auto& c : cases) EXPECT_EQ(integerValue(c.value), c.expected) << c.value.dump();
}

TEST(FoundationValues, DoubleValueReadsTheLeadingNumber) {
    struct Case {
        std::string text;
        double expected;
    };
    const std::vector<Case> cases = {
        {"12.5", 12.5}, {" 3e2x", 300}, {".5", 0.5}, {"-.25", -0.25}, {"e5", 0}, {"1e", 1}, {"", 0},
    };
    // Only a leading number counts: "1e" reads as 1 because an exponent with no digits is not
    // taken, and "e5" has no leading number, so it gives 0.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(doubleValue(c.text), c.expected) << c.text;
}

TEST(FoundationValues, TextFormOfValues) {
    struct Case {
        Json value;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"中文", "中文"}, {123, "123"}, {123.0, "123"}, {12.5, "12.5"}, {-0.1, "-0.1"},
        {true, "1"},    {nullptr, ""}, {Json::array({1, "a"}), "[1,\"a\"]"},
    };
    // A whole double prints without a fraction (123.0 gives "123"), true prints as "1", null as
    // empty text and an array as its compact dump.
    for (const auto& c : cases) EXPECT_EQ(textValue(c.value), c.expected) << c.value.dump();
}

TEST(FoundationValues, MembersOfAnyShapeNeverThrow) {
    const Json reply = Json::parse(R"({"Id": 7, "Name": null, "Tags": [1], "Text": "x"})");
    // memberText gives the text form of any non-null member, while memberString answers only for a
    // member that is itself a string.
    EXPECT_EQ(memberText(reply, "Id"), "7");
    EXPECT_EQ(memberText(reply, "Name"), std::nullopt);
    EXPECT_EQ(memberString(reply, "Id"), std::nullopt);
    EXPECT_EQ(memberString(reply, "Text"), "x");
    // Lookups on a value that is not an object return a null pointer or 0 instead of throwing.
    for (const Json& notObject : {Json::array(), Json(3), Json("s"), Json(nullptr)}) {
        EXPECT_EQ(member(notObject, "Id"), nullptr);
        EXPECT_EQ(memberInteger(notObject, "Id"), 0);
    }
}

TEST(FoundationValues, ParseJsonRefusesBrokenInput) {
    EXPECT_TRUE(parseJson("[1,2]").has_value());
    EXPECT_TRUE(parseJson("\"fragment\"").has_value());
    // The last input is built with an explicit length of 18, so the two NUL bytes after the object
    // are part of it. A plain literal would end at the first NUL. Bytes that are not valid UTF-8
    // must also fail.
    for (std::string bad : {std::string("{\"a\":"), std::string(""), std::string("<html>"),
                            std::string("\"\xff\xfe\""), std::string("{\"a\":\"\xc3\"}"),
                            std::string("{\"StatusCode\":1}\0\0", 18)})
        EXPECT_FALSE(parseJson(bad).has_value()) << bad;
}

TEST(FoundationText, Utf16CountsAndPrefixes) {
    EXPECT_EQ(utf16Length("abc"), 3u);
    // Each of these Chinese characters is one UTF-16 unit, but the emoji lies outside the basic
    // plane and counts as a surrogate pair of two.
    EXPECT_EQ(utf16Length("中文"), 2u);
    EXPECT_EQ(utf16Length("😀"), 2u);
    // With a limit of 3, "ab" uses 2 units and the emoji needs 2 more, so it is left out whole,
    // giving "ab".
    EXPECT_EQ(utf16Prefix("ab😀c", 3), "ab");  // never half a pair
    EXPECT_EQ(utf16Prefix("ab😀c", 4), "ab😀");
    EXPECT_EQ(utf16Prefix("中文", 9), "中文");
    EXPECT_EQ(utf16Suffix("a😀bc", 3), "bc");  // never half a pair
    EXPECT_EQ(utf16Suffix("a😀bc", 4), "😀bc");
    // The last four units give the last four digits. A limit longer than the text returns all of
    // it, and an empty text gives an empty text.
    EXPECT_EQ(utf16Suffix("银行卡号1234", 4), "1234");
    EXPECT_EQ(utf16Suffix("12", 4), "12");
    EXPECT_EQ(utf16Suffix("", 4), "");
}

TEST(LogRedaction, SecretsNeverReachTheSink) {
    platform::testing::TestContext context;
    std::vector<std::string> lines;
    Log::setSink([&](const std::string& line) { lines.push_back(line); });
    Settings::overrideValue("database_key", "db-secret-passphrase");
    Log::addSecret("token-abc");
    Log::addSecret("token-abcdef");  // begins like the other one: must not leave "def" behind
    // The database key is never passed to addSecret, yet the expected line redacts it too.
    logLine("opened with {} and {} / {}", Settings::databaseKey(), "token-abcdef", "token-abc");
    // The sink is cleared before asserting, so later logging cannot push into this test's vector
    // after it is gone.
    Log::setSink({});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "opened with <redacted> and <redacted> / <redacted>");
}
