/*
 * Pins the query-string helpers: per-byte percent-escaping of keys and values, joining in
 * ascending key order, and parameterList's handling of absent values. Each table row goes through
 * both escapers, or is compared whole, with its text or index streamed into the failure message.
 */
#include <gtest/gtest.h>

#include "services/api/APIParameters.h"
#include "services/api/QueryString.h"

namespace {

// One input with its expected escaping as a key and as a value; the two differ only for square
// brackets.
struct EscapeCase {
    std::string text;
    std::string asKey;
    std::string asValue;
};

TEST(QueryStringTest, EscapesEverythingButUnreservedAndKeepsBracketsInKeys) {
    const std::vector<EscapeCase> cases = {
        {"abcXYZ019", "abcXYZ019", "abcXYZ019"},
        {"-._~", "-._~", "-._~"},
        {"a.b[0][name]", "a.b[0][name]", "a.b%5B0%5D%5Bname%5D"},
        {":/?&=;+!@#$()',*", "%3A%2F%3F%26%3D%3B%2B%21%40%23%24%28%29%27%2C%2A",
         "%3A%2F%3F%26%3D%3B%2B%21%40%23%24%28%29%27%2C%2A"},
        {"a b", "a%20b", "a%20b"},
        {"100%", "100%25", "100%25"},
        {"\"<>\\^`{|}", "%22%3C%3E%5C%5E%60%7B%7C%7D", "%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {"中文", "%E4%B8%AD%E6%96%87", "%E4%B8%AD%E6%96%87"},
        {"\n\t", "%0A%09", "%0A%09"},
        {std::string("a\0b", 3), "a%00b", "a%00b"},
        {"\xff", "%FF", "%FF"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(percentEscapeQueryKey(c.text), c.asKey) << c.text;
        EXPECT_EQ(percentEscapeQueryValue(c.text), c.asValue) << c.text;
    }
}

TEST(QueryStringTest, JoinsPairsInAscendingKeyOrder) {
    EXPECT_EQ(queryString({}), "");
    // Order is by byte value, so upper-case IdCard sorts before lower-case aid.
    EXPECT_EQ(queryString({{"uid", "7"}, {"aid", "3"}, {"IdCard", "x y"}}), "IdCard=x%20y&aid=3&uid=7");
    EXPECT_EQ(queryString({{"empty", ""}}), "empty=");
}

// An absent value ends the list there and drops later pairs even when they are present, while an
// empty string is kept as an ordinary value.
TEST(ParameterListTest, StopsAtTheFirstAbsentValueAndSendsEmptyText) {
    struct Case {
        APIParameters built;
        APIParameters expected;
    };
    const std::vector<Case> cases = {
        {parameterList({{"aid", "1"}, {"uid", "2"}}), {{"aid", "1"}, {"uid", "2"}}},
        {parameterList({{"aid", "1"}, {"uid", std::nullopt}, {"page", "3"}}), {{"aid", "1"}}},
        {parameterList({{"aid", std::nullopt}, {"uid", "2"}}), {}},
        {parameterList({{"aid", ""}, {"uid", "2"}}), {{"aid", ""}, {"uid", "2"}}},
        {parameterList({}), {}},
    };
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].built, cases[i].expected) << "case " << i;
}

}  // namespace
