/*
 * Pins the app's DES and AES helpers and the hex and Base64 conversions beneath them to fixed
 * answers. DES works in ECB on hex text with an 8-byte zero-padded key. AES-128 works in CBC on
 * Base64 text, with the key and the hex IV read from settings. A log sink collects each helper's
 * success or failure line so tests can check what was logged. Failures come back as nullopt,
 * including size limits, wrong keys and decrypted bytes that are not UTF-8.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/testing/TestContext.h"
#include "services/api/AESCrypto.h"
#include "services/api/DESConvert.h"
#include "services/api/DESCrypto.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

class CipherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink records log lines in order; TearDown removes it so the capture does not outlive
        // the fixture.
        platform::Log::setSink([this](const std::string& line) { log.push_back(line); });
    }
    void TearDown() override { platform::Log::setSink({}); }

    platform::testing::TestContext context;
    std::vector<std::string> log;
};

struct DesVector {
    std::string plain;
    std::string key;
    std::string hex;
};

// Expected values from `openssl enc -des-ecb -provider legacy -provider default -K <key>`.
TEST_F(CipherTest, DesKnownAnswers) {
    // Ciphertext is padded to whole 8-byte blocks: the 5 bytes of "hello" give one block (16 hex
    // digits), the empty string still gives one padding block, and the 15-byte Chinese text gives
    // two. A key with a zero byte gives the same answer as the bytes before that zero.
    const std::vector<DesVector> cases = {
        {"Now is t", "\x01\x23\x45\x67\x89\xAB\xCD\xEF", "3FA40E8A984D4815086F9A1D74C94D4E"},
        {"hello", "12345678", "BA16C6A0257125AF"},
        {"hello", "12345678 and more", "BA16C6A0257125AF"},          // only the first 8 bytes count
        {"中文密码abc", "key", "AC0DBE649C7DAA52189711E8525E8790"},  // short key padded with zeros
        {"中文密码abc", std::string("key\0ignored", 11), "AC0DBE649C7DAA52189711E8525E8790"},
        {"", "12345678", "FEB959B7D4642FCB"},
        {"text45", "12345678", "5A8F5A0011B31B27"},  // a zero byte inside the ciphertext
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(DESCrypto::encryptUseDES(c.plain, c.key), c.hex);
        EXPECT_EQ(DESCrypto::decryptUseDES(c.hex, c.key), c.plain);
        // Decryption accepts lowercase hex as well.
        std::string lower = c.hex;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(DESCrypto::decryptUseDES(lower, c.key), c.plain);
    }
    // The first two log lines come from the first case's encryption and decryption.
    EXPECT_EQ(log.front(), "DES加密成功");
    EXPECT_EQ(log.at(1), "DES解密成功");
}

TEST_F(CipherTest, DesLimitsAndFailures) {
    // 1023 bytes pad to 1024, which is 2048 hex digits; one more byte would pad to 1032 and is
    // refused, as is decrypting 1032 bytes.
    const std::string longest(1023, 'a');
    const auto cipher = DESCrypto::encryptUseDES(longest, "k");
    ASSERT_TRUE(cipher);
    EXPECT_EQ(cipher->size(), 2048u);
    EXPECT_EQ(DESCrypto::decryptUseDES(*cipher, "k"), longest);

    log.clear();
    EXPECT_EQ(DESCrypto::encryptUseDES(std::string(1024, 'a'), "k"), std::nullopt);
    EXPECT_EQ(log, std::vector<std::string>{"DES加密失败"});
    log.clear();
    EXPECT_EQ(DESCrypto::decryptUseDES(*cipher + "0011223344556677", "k"), std::nullopt);  // 1,032 bytes
    // A wrong key, a 3-byte partial block and empty input also fail, each logging one decryption
    // failure.
    EXPECT_EQ(DESCrypto::decryptUseDES("BA16C6A0257125AF", "wrongkey"), std::nullopt);
    EXPECT_EQ(DESCrypto::decryptUseDES("BA16C6", "12345678"), std::nullopt);
    EXPECT_EQ(DESCrypto::decryptUseDES("", "12345678"), std::nullopt);
    EXPECT_EQ(log, (std::vector<std::string>{"DES解密失败", "DES解密失败", "DES解密失败", "DES解密失败"}));

    // Bytes that are not valid UTF-8 encrypt fine but are refused when decrypted.
    const auto binary = DESCrypto::encryptUseDES("\xff\xfe", "k");
    ASSERT_TRUE(binary);
    EXPECT_EQ(DESCrypto::decryptUseDES(*binary, "k"), std::nullopt);  // not UTF-8 text
}

TEST_F(CipherTest, DesConversions) {
    // Keys shorter than 8 bytes are padded with zeros, and longer ones are cut to 8.
    EXPECT_EQ(DESConvert::parseByteArray("key"), (std::array<uint8_t, 8>{'k', 'e', 'y', 0, 0, 0, 0, 0}));
    EXPECT_EQ(DESConvert::parseByteArray("123456789"),
              (std::array<uint8_t, 8>{'1', '2', '3', '4', '5', '6', '7', '8'}));
    EXPECT_EQ(DESConvert::parseHexToByteArray("abcd"), (Bytes{0xAB, 0xCD}));
    EXPECT_EQ(DESConvert::parseHexToByteArray("ABCD"), (Bytes{0xAB, 0xCD}));
    // An odd trailing hex digit is dropped.
    EXPECT_EQ(DESConvert::parseHexToByteArray("ABC"), (Bytes{0xAB}));
    EXPECT_EQ(DESConvert::parseHexToByteArray(""), Bytes{});
    const std::string withZero("\x01\xab\x00\xff", 4);
    // Both hex conversions stop at the first zero byte, so the trailing 0xff is lost.
    EXPECT_EQ(DESConvert::parseByte2HexString(withZero), "01AB");
    EXPECT_EQ(DESConvert::parseByteArray2HexString(withZero), "01AB");

    struct Case {
        size_t length;
        std::string expected;
    };
    // Every 3 zero bytes encode as "AAAA", so 45 bytes fill exactly 60 characters; a space follows
    // each full 60-character line, even at the end, and 46 bytes continue after it with "AA==".
    const std::string sixty(60, 'A');  // 45 zero bytes
    const std::vector<Case> cases = {
        {0, ""}, {3, "AAAA"}, {45, sixty + " "}, {46, sixty + " AA=="}, {90, sixty + " " + sixty + " "},
    };
    for (const auto& c : cases) EXPECT_EQ(DESConvert::base64Encoding(Bytes(c.length, 0)), c.expected) << c.length;
}

struct AesVector {
    const char* name;
    std::string key;
    std::string ivHex;
    Bytes plain;
    std::string base64;
};

// Expected values from `openssl enc -aes-128-cbc -K <key> -iv <iv> | base64`; the first
// is the NIST SP 800-38A CBC vector (its first block) with the padding block after it.
TEST_F(CipherTest, AesKnownAnswers) {
    const std::string nistKey = "\x2b\x7e\x15\x16\x28\xae\xd2\xa6\xab\xf7\x15\x88\x09\xcf\x4f\x3c";
    // Sixteen input bytes get a whole padding block, giving 32 bytes or 44 Base64 characters; 19
    // text bytes also pad to 32, and empty input gives one 16-byte block of 24 characters.
    const std::vector<AesVector> cases = {
        {"nist",
         nistKey,
         "000102030405060708090a0b0c0d0e0f",
         {0x6b, 0xc1, 0xbe, 0xe2, 0x2e, 0x40, 0x9f, 0x96, 0xe9, 0x3d, 0x7e, 0x11, 0x73, 0x93, 0x17, 0x2a},
         "dkmrrIEZskbO6Y6bEukZfYlk4LFJwQt7aC5uOarrcxw="},
        {"text", "abcdefghijklmnop", "000102030405060708090a0b0c0d0e0f", bytesOf("The quick brown fox"),
         "JxzzJuhiwsFxp5xH7p1kOJZpfJavn39y1nlu0AXpIS8="},
        {"empty", "abcdefghijklmnop", "000102030405060708090a0b0c0d0e0f", {}, "fet1oesjGN0zAT6UGOkukg=="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings are overridden per case because the helpers read the key and IV from
        // settings on each call.
        platform::Settings::overrideValue("aes_key", c.key);
        platform::Settings::overrideValue("aes_iv", c.ivHex);
        EXPECT_EQ(AESEncryptWithData(c.plain), c.base64);
        EXPECT_EQ(AESDecryptWithText(c.base64), c.plain);
    }
}

TEST_F(CipherTest, AesUsesTheConfiguredKeyAndRoundTripsText) {
    // Uses the key and IV from the shipped settings.
    EXPECT_EQ(AESEncryptWithString("hello"), "t0bYBJy9Ylei5VNQuJp/eg==");
    const std::string text = "中文密码 and text";
    const auto cipher = AESEncryptWithString(text);
    ASSERT_TRUE(cipher);
    EXPECT_EQ(AESDecryptWithString(*cipher), text);
    EXPECT_EQ(AESDecryptWithString("t0bYBJy9\nYlei5VNQ uJp/eg=="), "hello");  // blanks are skipped

    EXPECT_EQ(AESDecryptWithString("not base64!"), std::nullopt);
    EXPECT_EQ(AESDecryptWithString(""), std::nullopt);
    EXPECT_EQ(AESDecryptWithString("u0bYBJy9Ylei5VNQuJp/eg=="), std::nullopt);  // damaged padding

    // AESDecryptWithString needs UTF-8 text, while AESDecryptWithText returns the raw bytes, zero
    // byte included.
    const auto binary = AESEncryptWithData({0xff, 0xfe, 0x00});
    ASSERT_TRUE(binary);
    EXPECT_EQ(AESDecryptWithString(*binary), std::nullopt);
    EXPECT_EQ(AESDecryptWithText(*binary), (Bytes{0xff, 0xfe, 0x00}));

    // A 9-byte key is not an AES-128 key, so encryption fails.
    platform::Settings::overrideValue("aes_key", "too short");
    EXPECT_EQ(AESEncryptWithString("hello"), std::nullopt);
}

TEST_F(CipherTest, Base64EncodingAndForgivingDecoding) {
    const std::vector<std::pair<std::string, std::string>> encodings = {
        {"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"abcd", "YWJjZA=="},
    };
    // Encoding pads with '=' to a multiple of 4 characters, and decoding gives back the original
    // bytes.
    for (const auto& [plain, text] : encodings) {
        EXPECT_EQ(base64EncodingString(bytesOf(plain)), text);
        EXPECT_EQ(dataWithBase64EncodedString(text), bytesOf(plain));
    }

    struct Case {
        const char* name;
        std::optional<std::string> text;
        std::optional<Bytes> expected;
    };
    // Decoding skips whitespace and '=' wherever they stand, rejects any other non-Base64 or
    // non-ASCII character, and rejects a single leftover character, which cannot make a byte;
    // missing input stays missing.
    const std::vector<Case> cases = {
        {"missing", std::nullopt, std::nullopt},
        {"line breaks and spaces", "YW\r\nJj Z A==\t", bytesOf("abcd")},
        {"padding anywhere", "=Y=W=I=", bytesOf("ab")},
        {"stray character", "YWJj*", std::nullopt},
        {"five characters", "YWJjZ", std::nullopt},
        {"not ascii", "YWJj\xc3\xa9", std::nullopt},
        {"only blanks", "  \n", Bytes{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dataWithBase64EncodedString(c.text), c.expected);
    }
}

TEST_F(CipherTest, CipherSettingsAreSecretsOfTheLog) {
    // Each cipher setting is marked secret and has a value, and that value is replaced by
    // <redacted> wherever it appears in a log line.
    for (const char* key : {"aes_key", "aes_iv", "des_iv"}) {
        EXPECT_TRUE(platform::Settings::isSecretKey(key)) << key;
        const std::string value = platform::Settings::string(key);
        ASSERT_FALSE(value.empty()) << key;
        EXPECT_EQ(platform::Log::redact("value " + value), "value <redacted>") << key;
    }
    // AES-128 needs a 16-byte key, the IV is stored as 32 hex digits, and des_iv is 16 characters
    // long.
    EXPECT_EQ(platform::Settings::string("aes_key").size(), 16u);
    EXPECT_EQ(platform::Settings::string("aes_iv").size(), 32u);
    EXPECT_EQ(platform::Settings::string("des_iv").size(), 16u);
}

}  // namespace
