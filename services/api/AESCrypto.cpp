/*
 * Enciphers bytes or text with AES-128-CBC under a key and initialisation vector read from
 * settings on each call, and converts cipher bytes to and from Base64. All four public cipher
 * functions go through crypt. crypt yields nullopt when a setting is missing or malformed or the
 * cipher fails. The text forms add a UTF-8 check on the way out. Text that does not decode as
 * Base64 is fed to decryption as an empty input.
 */
#include "services/api/AESCrypto.h"

#include <algorithm>
#include <array>

#include "platform/core/Foundation.h"
#include "platform/core/Settings.h"
#include "services/api/CipherSupport.h"

namespace {

constexpr char kAESBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kNotBase64 = 127;
constexpr size_t kKeySize = 16;

// Built once on first use: each alphabet byte maps to its index 0 to 63, and every other byte maps
// to kNotBase64.
const std::array<uint8_t, 256>& decodingTable() {
    static const std::array<uint8_t, 256> table = [] {
        std::array<uint8_t, 256> t{};
        t.fill(kNotBase64);
        for (uint8_t i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAESBase64Alphabet[i])] = i;
        return t;
    }();
    return table;
}

bool isBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::optional<std::vector<uint8_t>> crypt(cipher::Direction direction, const std::vector<uint8_t>& input) {
    const std::string key = platform::Settings::string("aes_key");
    // The key's characters are used directly as the 16 key bytes; any other length fails before
    // the cipher runs.
    if (key.size() != kKeySize) return std::nullopt;
    const auto iv = cipher::bytesFromHexSetting(platform::Settings::string("aes_iv"));
    if (!iv) return std::nullopt;
    // PKCS#7 padding adds 1 to 16 bytes when enciphering, so the output room is the input size
    // plus one block.
    return cipher::run("AES-128-CBC", direction, {key.begin(), key.end()}, *iv, input, input.size() + 16);
}

}  // namespace

std::optional<std::string> AESEncryptWithData(const std::vector<uint8_t>& data) {
    const auto out = crypt(cipher::Direction::Encrypt, data);
    if (!out) return std::nullopt;
    return base64EncodingString(*out);
}

std::optional<std::vector<uint8_t>> AESDecryptWithText(const std::string& base64) {
    // Text that does not decode is deciphered as no bytes, which the padding check refuses.
    return crypt(cipher::Direction::Decrypt, dataWithBase64EncodedString(base64).value_or(std::vector<uint8_t>{}));
}

std::optional<std::string> AESEncryptWithString(const std::string& text) {
    return AESEncryptWithData({text.begin(), text.end()});
}

std::optional<std::string> AESDecryptWithString(const std::string& base64) {
    const auto data = AESDecryptWithText(base64);
    if (!data) return std::nullopt;
    std::string text(data->begin(), data->end());
    if (!platform::isValidUtf8(text)) return std::nullopt;
    return text;
}

std::string base64EncodingString(const std::vector<uint8_t>& data) {
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    // Each group of up to three bytes gives four characters, and a short last group is padded with
    // "=". Example: "Ma" is 0x4D6100, whose six-bit groups 19, 22 and 4 give "TWE=".
    for (size_t i = 0; i < data.size(); i += 3) {
        const size_t n = std::min<size_t>(3, data.size() - i);
        uint32_t v = uint32_t(data[i]) << 16;
        if (n > 1) v |= uint32_t(data[i + 1]) << 8;
        if (n > 2) v |= data[i + 2];
        out += kAESBase64Alphabet[v >> 18 & 63];
        out += kAESBase64Alphabet[v >> 12 & 63];
        out += n > 1 ? kAESBase64Alphabet[v >> 6 & 63] : '=';
        out += n > 2 ? kAESBase64Alphabet[v & 63] : '=';
    }
    return out;
}

std::optional<std::vector<uint8_t>> dataWithBase64EncodedString(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const auto& table = decodingTable();
    std::vector<uint8_t> out;
    out.reserve(text->size() / 4 * 3);
    uint32_t group = 0;
    int count = 0;
    for (unsigned char c : *text) {
        // Bytes outside ASCII fail outright instead of indexing the table.
        if (c >= 0x80) return std::nullopt;
        if (isBlank(c) || c == '=') continue;
        const uint8_t value = table[c];
        if (value == kNotBase64) return std::nullopt;
        // Six bits accumulate per character; four characters give exactly three bytes and reset
        // the group.
        group = group << 6 | value;
        if (++count == 4) {
            out.push_back(static_cast<uint8_t>(group >> 16));
            out.push_back(static_cast<uint8_t>(group >> 8));
            out.push_back(static_cast<uint8_t>(group));
            group = 0;
            count = 0;
        }
    }
    // One leftover character carries only six bits, less than a byte, so it is refused.
    if (count == 1) return std::nullopt;
    if (count == 3) {
        // Three leftover characters hold 18 bits: two bytes, plus two padding bits dropped by the
        // shifts. Example: "TWE" gives 79236; 79236 >> 10 is 77 and the low byte of 79236 >> 2 is
        // 97, which spell "Ma".
        out.push_back(static_cast<uint8_t>(group >> 10));
        out.push_back(static_cast<uint8_t>(group >> 2));
    } else if (count == 2) {
        out.push_back(static_cast<uint8_t>(group >> 4));
    }
    return out;
}
