/*
 * Checks that parseJson refuses text nested deeper than kMaxJsonDepth instead of recursing without
 * bound. It also checks that a value at the limit survives being dumped and parsed again. Two
 * helpers build arrays or objects nested to a given depth, and the cases show that brackets inside
 * strings do not count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Foundation.h"

using platform::Json;

namespace {

// nestedArrays(3) gives "[[[]]]".
std::string nestedArrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string nestedObjects(int depth) {
    std::string text;
    // nestedObjects(2) gives {"a":{"a":1}}.
    for (int i = 0; i < depth; ++i) text += "{\"a\":";
    text += "1";
    return text + std::string(depth, '}');
}

// Reading and writing a value recurse once per level: a reply nested far
// deeper than any real one must be refused as unreadable, not crash.
TEST(JsonDepthTest, NestingBeyondTheLimitIsAParseFailure) {
    const int limit = platform::kMaxJsonDepth;
    struct Case {
        std::string name;
        std::string text;
        bool parses;
    };
    // In the mixed case the two object levels plus limit-1 arrays come to limit+1 levels.
    const std::vector<Case> cases = {
        {"arrays at the limit", nestedArrays(limit), true},
        {"arrays past the limit", nestedArrays(limit + 1), false},
        {"objects at the limit", nestedObjects(limit), true},
        {"objects past the limit", nestedObjects(limit + 1), false},
        {"mixed past the limit", "{\"Result\":{\"Id\":" + nestedArrays(limit - 1) + "}}", false},
        {"100,000 levels", nestedArrays(100000), false},
        {"unclosed 100,000 levels", std::string(100000, '['), false},
        {"brackets inside text do not count", "[\"" + std::string(5000, '[') + "\\\"{\"]", true},
        {"escaped quote then brackets", "{\"a\":\"\\\\\",\"b\":" + nestedArrays(limit - 1) + "}", true},
    };
    for (const auto& c : cases) {
        auto parsed = platform::parseJson(c.text);
        EXPECT_EQ(parsed.has_value(), c.parses) << c.name;
        if (parsed) {
            // Dumping a value at the limit must give text that parses back to an equal value, so
            // writing never produces something the reader would refuse.
            EXPECT_EQ(platform::parseJson(parsed->dump()), parsed) << c.name;
        }
    }
}

TEST(JsonDepthTest, ADeepValueAtTheLimitReadsAsText) {
    // Two object levels plus limit-2 arrays is exactly the limit. memberText of the array member
    // must give its dumped text.
    const std::string reply = "{\"Result\":{\"Id\":" + nestedArrays(platform::kMaxJsonDepth - 2) + "}}";
    auto parsed = platform::parseJson(reply);
    ASSERT_TRUE(parsed);
    const Json* result = platform::member(*parsed, "Result");
    ASSERT_TRUE(result);
    EXPECT_EQ(platform::memberText(*result, "Id"), nestedArrays(platform::kMaxJsonDepth - 2));
}

}  // namespace
