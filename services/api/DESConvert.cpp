/*
 * Converts between the text, byte, hex and base64 forms used around the DES code. Key text becomes
 * a fixed 8-byte array, and hex text becomes bytes counted in UTF-16 units. Bytes become uppercase
 * hex, stopping at the first NUL, and the module has its own base64 encoder.
 */
#include "services/api/DESConvert.h"

#include <cstdio>

#include "platform/core/Foundation.h"

namespace {
constexpr char kDESBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int hexUnitValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    // Lowercase letters map by subtracting 87, so 'a' gives 10.
    return static_cast<int>(c) - 87;
}
}  // namespace

std::array<uint8_t, 8> DESConvert::parseByteArray(std::string_view key) {
    std::array<uint8_t, 8> bytes{};
    // Copies at most 8 bytes and stops at the first NUL; unused bytes stay 0, so "abc" gives 61 62
    // 63 followed by five zeros.
    for (size_t i = 0; i < bytes.size() && i < key.size() && key[i] != '\0'; ++i)
        bytes[i] = static_cast<uint8_t>(key[i]);
    return bytes;
}

std::vector<uint8_t> DESConvert::parseHexToByteArray(std::string_view hex) {
    // Counted in UTF-16 units, as the platform's text is.
    const std::u16string units = platform::toUtf16(hex);
    std::vector<uint8_t> bytes;
    bytes.reserve(units.size() / 2);
    // A trailing odd unit is dropped, so "ABC" gives one byte, 0xAB.
    for (size_t i = 0; i + 1 < units.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>((hexUnitValue(units[i]) * 16 + hexUnitValue(units[i + 1])) & 0xFF));
    return bytes;
}

std::string DESConvert::parseByte2HexString(std::string_view bytes) {
    std::string hex;
    char pair[3];
    for (char c : bytes) {
        // A NUL byte ends the output even if more bytes follow.
        if (c == '\0') break;
        std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(c));
        hex += pair;
    }
    return hex;
}

std::string DESConvert::parseByteArray2HexString(std::string_view bytes) { return parseByte2HexString(bytes); }

std::string DESConvert::base64Encoding(const std::vector<uint8_t>& data) {
    std::string out;
    size_t i = 0, groups = 0;
    for (; i + 3 <= data.size(); i += 3) {
        const uint32_t v = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2];
        out += kDESBase64Alphabet[v >> 18 & 63];
        out += kDESBase64Alphabet[v >> 12 & 63];
        out += kDESBase64Alphabet[v >> 6 & 63];
        out += kDESBase64Alphabet[v & 63];
        // A space follows every fifteenth full group, that is, every 60 characters. With exactly
        // 45 bytes, the output ends in that space.
        if (++groups % 15 == 0) out += ' ';
    }
    const size_t rest = data.size() - i;
    if (rest > 0) {
        // A one-byte tail gets two '=' and a two-byte tail one, so the single byte 0x4D encodes as
        // "TQ==".
        const uint32_t v = uint32_t(data[i]) << 16 | (rest == 2 ? uint32_t(data[i + 1]) << 8 : 0);
        out += kDESBase64Alphabet[v >> 18 & 63];
        out += kDESBase64Alphabet[v >> 12 & 63];
        out += rest == 2 ? kDESBase64Alphabet[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}
