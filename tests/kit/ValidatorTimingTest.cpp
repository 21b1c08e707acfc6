#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "kit/PBUtils.h"

namespace {

using Validator = bool (*)(const std::string&);

struct Case {
    std::string text;
    bool valid;
};

// The fastest of seven runs, so a busy machine does not fail a linear match.
double bestMilliseconds(Validator validator, const std::string& text) {
    double best = 1e9;
    for (int run = 0; run < 7; ++run) {
        auto start = std::chrono::steady_clock::now();
        (void)validator(text);
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// Each text gets its answer in well under the match time limit (about 50 ms):
// a pattern that backtracks takes seconds on the long ones, or runs into that
// limit. The bound leaves room for a loaded machine under the sanitizers.
void expectQuickAnswers(const char* name, Validator validator, const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(validator(c.text), c.valid) << name << ": \"" << c.text << "\"";
        EXPECT_LT(bestMilliseconds(validator, c.text), 10.0) << name << ": " << c.text.size() << " characters";
    }
}

TEST(ValidatorTimingTest, PostCodeIsSixOrMoreDigitsStartingOneToNine) {
    expectQuickAnswers("post code", PBUtils::detectIsValidPostCode,
                       {
                           {"100000", true},
                           {"518057", true},
                           {"1234567890123", true},  // no upper bound
                           {"1２３４５６", true},    // later digits may be any decimal digits
                           {"10000", false},
                           {"012345", false},
                           {"１２３４５６", false},  // the first only 1 to 9
                           {"123456x", false},
                           {" 123456", false},
                           {"", false},
                           {"1" + std::string(200, '0'), true},
                           {"1" + std::string(200, '0') + "x", false},
                           {"1" + std::string(1000, '0') + "x", false},
                       });
}

TEST(ValidatorTimingTest, LandlineIsAreaCodeNumberBlocksAndExtension) {
    expectQuickAnswers("landline", PBUtils::detectIsValidImmobile,
                       {
                           {"2345678", true},
                           {"23456789", true},
                           {"010-2345678", true},
                           {"0755-23456789", true},
                           {"23456789-1", true},
                           {"010-23456789-1234", true},
                           {"23456782345678", true},   // two blocks of 7
                           {"234567812345678", true},  // 8 then 7: the second block starts with 2
                           {"23456781234567", false},  // 7 then 7 would start the second with 1
                           {"23456789012345678", false},  // 17 digits make no blocks of 7 and 8
                           {"12345678", false},
                           {"0123456", false},
                           {"010-1234567", false},
                           {"01-2345678", false},
                           {"01234-2345678", false},
                           {"0102345678", false},  // an area code needs its "-"
                           {"23456789-12345", false},
                           {"23456789-", false},
                           {"-23456789", false},
                           {"010-23456789-1-2", false},
                           {"２345678", false},
                           {"", false},
                           {"010-" + std::string(250, '2'), true},  // 250 = 6 blocks of 7 and 26 of 8
                           {"010-" + std::string(250, '2') + "x", false},
                           {"010-" + std::string(1000, '2') + "-12345", false},
                       });
}

TEST(ValidatorTimingTest, EmailAcceptsTheSameAddressesWithoutBacktracking) {
    std::string dotted = "a@";
    for (int i = 0; i < 400; ++i) dotted += "a.";
    expectQuickAnswers("email", PBUtils::detectIsValidEmail,
                       {
                           {"a@b.cc", true},
                           {"a.b-c_d@x-y.example.com", true},
                           {"user@mail.example.museu", true},
                           {"a..b@x.com", false},
                           {"a@b.c", false},
                           {"a@b.abcdef", false},
                           {"a@bc", false},
                           {"a@b.c-", false},
                           {"@b.com", false},
                           {dotted + "cn", true},
                           {dotted + "!", false},
                           {std::string(500, 'a') + "@" + std::string(500, 'a') + "!", false},
                       });
}

TEST(ValidatorTimingTest, UrlAcceptsTheSameAddressesWithoutBacktracking) {
    std::string parts = "http://a";
    for (int i = 0; i < 400; ++i) parts += ".a";
    expectQuickAnswers("url", PBUtils::detectIsValidUrl,
                       {
                           {"http://a.b", true},
                           {"https://www.example.com/path?x=1#f", true},
                           {"https://www.example.com/path?x=1&y=2", false},  // "&" is not among its characters
                           {"ftp://a.b.c/", true},
                           {"http://a.b,c", true},
                           {"http://a.b.", false},
                           {"http://a.b,", false},
                           {"http://a", false},
                           {"HTTP://a.b", false},
                           {"http://a.b c", false},
                           {"http://.b", false},
                           {parts, true},
                           {parts + " ", false},
                           {"http://a." + std::string(1000, 'a') + ".", false},
                       });
}

}  // namespace
