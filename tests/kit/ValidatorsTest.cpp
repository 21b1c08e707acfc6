/*
 * Table tests for the PBUtils validators: each case pairs an input with the expected verdict. The
 * tables pin several rules: anchoring (surrounding spaces or a trailing newline fail), ASCII-only
 * digits, length bounds, the Luhn check of detectIsValidBankNo and the Gregorian leap-year rule.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/PBUtils.h"

namespace {

using Validator = bool (*)(const std::string&);

struct ValidatorCase {
    std::string text;
    bool valid;
};

// Each mismatch is a separate non-fatal EXPECT_EQ carrying the validator name and the quoted
// input, so one run lists every failing input.
void expectAll(const char* name, Validator validator, const std::vector<ValidatorCase>& cases) {
    for (const auto& c : cases) EXPECT_EQ(validator(c.text), c.valid) << name << ": \"" << c.text << "\"";
}

// Eleven ASCII digits starting with 13, 15 or 18, with 14 then 5 or 7, or with 17 then 0, 6, 7 or
// 8. The newline case shows the end anchor does not let a final line break through.
TEST(ValidatorsTest, Mobile) {
    expectAll("mobile", PBUtils::detectIsValidMobile,
              {
                  {"13800138000", true},
                  {"15912345678", true},
                  {"18012345678", true},
                  {"17012345678", true},
                  {"17612345678", true},
                  {"17812345678", true},
                  {"14512345678", true},
                  {"14712345678", true},
                  {"17112345678", false},  // 17 only with 0, 6, 7 or 8
                  {"14612345678", false},
                  {"16012345678", false},
                  {"12812345678", false},
                  {"1380013800", false},    // 10 digits
                  {"138001380000", false},  // 12 digits
                  {"13800138000\n", false},
                  {" 13800138000", false},
                  {"+8613800138000", false},
                  {"", false},
              });
}

// Six to eighteen ASCII letters or digits and nothing else, so spaces, punctuation, CJK and
// full-width digits all fail.
TEST(ValidatorsTest, Password) {
    expectAll("password", PBUtils::detectIsValidPassword,
              {
                  {"123456", true},
                  {"abcDEF", true},
                  {"a1b2c3d4e5f6g7h8i9", true},    // 18
                  {"a1b2c3d4e5f6g7h8i9j", false},  // 19
                  {"12345", false},
                  {"123 456", false},
                  {"123456!", false},
                  {"密码密码密码", false},
                  {"１２３４５６", false},  // full-width digits
                  {"123456\n", false},
                  {"", false},
              });
}

// Either 15 digits with any first digit, or 18 characters: a first digit from 1 to 9, then 16
// digits, then a last digit or upper-case X.
TEST(ValidatorsTest, IdentityCard) {
    expectAll("id card", PBUtils::detectIsValidPhotoId,
              {
                  {"110105491231002", true},  // 15 digits
                  {"012345678901234", true},  // the 15-digit form may start with 0
                  {"11010519491231002X", true},
                  {"110105194912310021", true},
                  {"11010519491231002x", false},   // lower-case x
                  {"01010519491231002X", false},   // 18 characters must not start with 0
                  {"1101051949123100", false},     // 16
                  {"1101051949123100211", false},  // 19
                  {"X10105194912310021", false},
                  {"", false},
              });
}

// A positive integer with no leading zero and no length bound; 20 digits pass, so the check is on
// characters, not on a numeric range.
TEST(ValidatorsTest, CoinAmount) {
    expectAll("coins", PBUtils::detectIsValidCoinNo,
              {
                  {"1", true},
                  {"100", true},
                  {"99999999999999999999", true},
                  {"0", false},
                  {"0100", false},
                  {"10.5", false},
                  {"-5", false},
                  {"1e3", false},
                  {"", false},
                  // Only ASCII digits, and nothing around them.
                  {"１００", false},  // full-width
                  {"١٠٠", false},   // Arabic-Indic
                  {"100\n", false},
                  {" 100", false},
                  {"100 ", false},
              });
}

// At least six digits, the first from 1 to 9.
TEST(ValidatorsTest, PostCode) {
    expectAll("post code", PBUtils::detectIsValidPostCode,
              {
                  {"100000", true},
                  {"1000000", true},  // no upper bound
                  {"518057", true},
                  {"012345", false},
                  {"10000", false},
                  {"10000a", false},
                  {"a100000", false},  // the pattern is unanchored but must cover the text
                  {"", false},
              });
}

// User names reject spaces and underscores. Landlines take an optional area code with its dash and
// a short extension. Email top-level parts are length-limited ("comcom" fails), and a URL needs a
// scheme at the very start and a dotted host. Plates need a CJK character, a letter and five more
// characters, and chassis numbers need exactly 17 letters or digits.
TEST(ValidatorsTest, FormsWithoutCallers) {
    expectAll("user name", PBUtils::detectIsValidUserName,
              {{"张三abc123", true}, {"a", true}, {"张 三", false}, {"name_1", false}, {"", false}});
    expectAll("fixed line", PBUtils::detectIsValidImmobile,
              {{"010-62345678", true},
               {"0755-2345678-123", true},
               {"2345678", true},
               {"1234567", false},
               {"010-12345678", false},  // the number must not start with 0 or 1
               {"010-12345678-12345", false},
               {"", false}});
    expectAll("email", PBUtils::detectIsValidEmail,
              {{"user.name@example.com", true},
               {"a-b_c@mail.example.cn", true},
               {"user@example", false},
               {"user@@example.com", false},
               {"user@example.comcom", false}});
    expectAll("url", PBUtils::detectIsValidUrl,
              {{"http://example.com", true},
               {"https://www.example.com/a/b?x=1#top", true},
               {"ftp://files.example.org/x", true},
               {"mailto:user@example.com", false},
               {"see http://example.com", false},
               {"http://localhost", false}});
    expectAll("car plate", PBUtils::detectIsValidCarNo,
              {{"粤B12345", true}, {"京AB1C23", true}, {"B12345", false}, {"粤B1234", false}, {"粤812345", false}});
    expectAll("chassis", PBUtils::detectIsValidChassisNo,
              {{"LSVAB4187CN123456", true}, {"LSVAB4187CN12345", false}, {"LSVAB4187CN12345-", false}});
}

// Counting from the last character, every second digit is doubled, a doubled digit above 9 is
// reduced, and the sum must divide by 10. Characters other than spaces still take a position but
// add nothing, and empty or letter-only text sums to 0 and passes.
TEST(ValidatorsTest, BankCardLuhn) {
    // In "1😀8" the emoji fills two positions, so the 1 is fourth from the end and doubled: 2 + 8 =
    // 10. In "1é8" it is third and not doubled: 1 + 8 = 9.
    expectAll("bank card", PBUtils::detectIsValidBankNo,
              {
                  {"4111111111111111", true},
                  {"4111 1111 1111 1111", true},  // spaces are dropped before counting
                  {"4111111111111112", false},    // last digit changed
                  {"6222020200112233445", false},
                  {"79927398713", true},
                  {"79927398710", false},
                  {"", true},  // no digits at all
                  {"abc", true},
                  {"18", true},    // 1*2 + 8 = 10
                  {"1a8", false},  // the letter moves the 1 to an even position: 1 + 8
                  {"1-8", false},
                  // Positions count UTF-16 units: an emoji takes two, an accented letter one.
                  {"1\U0001F6008", true},
                  {"1\u00E98", false},
              });
}

// 2000 and 2400 divide by 400 and are leap years, while 1900 is not. Year 0 and -4 also count, so
// the divisibility test must hold for zero and negative years.
TEST(ValidatorsTest, LeapYear) {
    const std::vector<std::pair<int64_t, bool>> cases = {{2000, true}, {2012, true}, {1900, false}, {2015, false},
                                                         {2400, true}, {0, true},    {-4, true}};
    for (auto [year, leap] : cases) EXPECT_EQ(PBUtils::detectIsLeapYear(year), leap) << year;
}

}  // namespace
