/*
 * Checks the string helpers from kit/StringExtension.h and the version comparisons from
 * kit/StringVersion.h against fixed tables. The digest cases pin lowercase hex over raw bytes. The
 * cleaning cases pin which characters deleteSpecialChar and deleteTelephoneSpecialChar drop, and
 * the emoji cases pin which code points containsEmoji accepts. Most tests loop over a case vector
 * under SCOPED_TRACE, so a failure names the input that caused it.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "kit/StringExtension.h"
#include "kit/StringVersion.h"

namespace {

using namespace std::string_literals;

// Spliced into cases so that deleteSpecialChar and containsSpecialChar are both checked against
// this same three-byte sequence.
const std::string kSixPerEm = "\xE2\x80\x86";

struct DigestCase {
    std::string text;
    std::string md5, sha1, sha256;
};

// The CJK case hashes its 12 UTF-8 bytes, so the expected values hold only if the helpers hash the
// bytes as given, without re-encoding.
TEST(StringExtensionTest, DigestsAreLowercaseHexOfUtf8Bytes) {
    const std::vector<DigestCase> cases = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"中文密码", "3d4acf94adca8562b4990599b15488de", "3799f56a545e07f764c4254773b6ebc1da9e0205",
         "41d10e0253e1fe64e61eff5e20e5ea632b3aa99257d17954894f56222f7ef0cd"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MD5(c.text), c.md5);
        EXPECT_EQ(SHA1(c.text), c.sha1);
        EXPECT_EQ(SHA256(c.text), c.sha256);
    }
}

TEST(StringExtensionTest, Utf8LengthCountsBytes) {
    EXPECT_EQ(UTF8Length(""), 0u);
    EXPECT_EQ(UTF8Length("中文密码"), 12u);
    // The s suffix keeps the embedded zero; a plain literal would build the string "a" and give 1.
    EXPECT_EQ(UTF8Length("a\0b"s), 3u);
}

// cacheFileName(x) equals MD5(x) for strings without a zero byte. With a zero byte it hashes only
// the text before it, while MD5 hashes all three bytes of withZero.
TEST(StringExtensionTest, DigestCoversEmbeddedZeroButCacheFileNameStopsThere) {
    const std::string withZero = "a\0b"s;
    EXPECT_EQ(MD5(withZero), "70350f6027bce3713f6b76473084309b");
    EXPECT_EQ(cacheFileName(withZero), "0cc175b9c0f1b6a831c399e269772661");  // MD5 of "a"
    EXPECT_EQ(cacheFileName("中文密码"), MD5("中文密码"));
    EXPECT_EQ(cacheFileName(""), MD5(""));
}

// toHexString writes two lowercase hex digits per byte and then clears the bytes it read, so the
// buffer must be writable and holds zeros afterwards. A zero length or a null pointer gives an
// empty string.
TEST(StringExtensionTest, ToHexStringZeroesTheCallersBuffer) {
    std::array<unsigned char, 4> buffer = {0x00, 0x0f, 0xab, 0xff};
    EXPECT_EQ(toHexString(buffer.data(), static_cast<int>(buffer.size())), "000fabff");
    EXPECT_EQ(buffer, (std::array<unsigned char, 4>{}));
    EXPECT_EQ(toHexString(buffer.data(), 0), "");
    EXPECT_EQ(toHexString(nullptr, 3), "");
}

struct CleanCase {
    std::string input;
    std::string expected;
};

// Only the whole three-byte sequence is removed. The last case keeps two sequences that share its
// first two bytes, and a string made only of the sequence becomes empty.
TEST(StringExtensionTest, DeleteSpecialCharRemovesSixPerEmSpace) {
    const std::vector<CleanCase> cases = {
        {"", ""},
        {"abc 123", "abc 123"},
        {"13" + kSixPerEm + "800" + kSixPerEm + "138000", "13800138000"},
        {kSixPerEm + kSixPerEm + kSixPerEm, ""},
        {"密" + kSixPerEm + "码", "密码"},
        {"\xE2\x80\x85\xE2\x80\x87", "\xE2\x80\x85\xE2\x80\x87"},  // neighbours U+2005, U+2007 stay
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(deleteSpecialChar(c.input), c.expected);
        // containsSpecialChar must agree with a plain byte search for the sequence on every case.
        EXPECT_EQ(containsSpecialChar(c.input), c.input.find(kSixPerEm) != std::string::npos);
    }
    EXPECT_FALSE(containsSpecialChar("plain text"));
    EXPECT_TRUE(containsSpecialChar("a" + kSixPerEm));
}

// Removes exactly - ( ) + # , ; * and keeps spaces, letters, digits, CJK text, dots and slashes,
// so "+86 (138) 0013-8000" becomes "86 138 00138000".
TEST(StringExtensionTest, DeleteTelephoneSpecialCharRemovesPunctuationOnly) {
    const std::vector<CleanCase> cases = {
        {"", ""},
        {"+86 (138) 0013-8000", "86 138 00138000"},
        {"-()+#,;*", ""},
        {"1*2#3;4,5", "12345"},
        {"abc 123 中", "abc 123 中"},
        {"1.2/3", "1.2/3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(deleteTelephoneSpecialChar(c.input), c.expected);
    }
}

// The optional overloads return an empty optional for an empty one; otherwise they clean the held
// string as the plain overloads do.
TEST(StringExtensionTest, NoStringGivesNoString) {
    const std::optional<std::string> none;
    EXPECT_EQ(deleteSpecialChar(none), std::nullopt);
    EXPECT_EQ(deleteTelephoneSpecialChar(none), std::nullopt);
    EXPECT_EQ(deleteSpecialChar(std::optional<std::string>("a" + kSixPerEm)), "a");
    EXPECT_EQ(deleteTelephoneSpecialChar(std::optional<std::string>("1-2")), "12");
}

struct EmojiCase {
    const char* name;
    std::string text;
    bool expected;
};

// Some single code points count on their own, a digit followed by the keycap mark counts, and
// supplementary code points count from U+1D000 up to just below U+1F780. The heart cases show that
// a following variation selector makes the same symbol not count, and malformed UTF-8 gives false.
TEST(StringExtensionTest, ContainsEmojiFollowsTheSequenceRule) {
    const std::vector<EmojiCase> cases = {
        {"empty", "", false},
        {"copyright alone", "\u00A9", true},
        {"trade mark alone", "\u2122", true},
        {"registered in text", "abc\u00AEdef", true},
        {"keycap digit", "1\u20E3", true},
        {"heart alone", "\u2665", true},
        {"heart with variation selector", "\u2665\uFE0F", false},
        {"letter with combining accent", "e\u0301", false},
        {"chinese", "中文密码", false},
        {"grinning face", "\U0001F600", true},
        {"emoji after text", "hi \U0001F44D", true},
        {"supplementary outside range", "\U00020000", false},
        {"lower bound", "\U0001D000", true},
        {"above upper bound", "\U0001F780", false},
        {"arrow", "\u2B05", true},
        {"wavy dash", "\u3030", true},
        {"circled ideograph", "\u3297", true},
        {"just below letterlike block", "\u20FF", false},
        {"invalid bytes of a lone high surrogate", "\xED\xA0\xBD", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(containsEmoji(c.text), c.expected);
    }
}

struct VersionCase {
    std::string version;
    std::string other;
    int order;  // -1 lower, 0 same, 1 higher
};

// Versions split into digit runs compared by numeric value, so 1.9 < 1.10 and 1.002 equals 1.2.
// When all shared parts match, the longer version is greater: 1.0 < 1.0.0 and "" < "1". Letters
// compare by character. The 23-digit runs are longer than a 64-bit integer holds.
TEST(StringVersionTest, ComparesDigitRunsByValue) {
    const std::vector<VersionCase> cases = {
        {"1.9", "1.10", -1},
        {"1.10", "1.9", 1},
        {"1.0", "1.0.0", -1},
        {"2.0", "2.0", 0},
        {"", "", 0},
        {"", "1", -1},
        {"2.0.1", "2.0", 1},
        {"10.0", "9.9.9", 1},
        {"1.2a", "1.2b", -1},
        {"1.002", "1.2", 0},
        {"99999999999999999999999.1", "99999999999999999999998.9", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version + " vs " + c.other);
        // Every case checks all five predicates against one order, so they must stay consistent
        // with each other.
        EXPECT_EQ(systemVersionLessThan(c.version, c.other), c.order < 0);
        EXPECT_EQ(systemVersionEqualTo(c.version, c.other), c.order == 0);
        EXPECT_EQ(systemVersionGreaterThan(c.version, c.other), c.order > 0);
        EXPECT_EQ(systemVersionLessThanOrEqualTo(c.version, c.other), c.order <= 0);
        EXPECT_EQ(systemVersionGreaterThanOrEqualTo(c.version, c.other), c.order >= 0);
    }
}

}  // namespace
