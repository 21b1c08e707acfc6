#pragma once

// Conversions around the DES helper: key bytes, hexadecimal and Base64 text.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class DESConvert {
public:
    // The first 8 bytes of the key text before any zero byte, padded with zero bytes.
    static std::array<uint8_t, 8> parseByteArray(std::string_view key);
    // Pairs of characters to bytes: "0"-"9" and "A"-"F" by value, anything else
    // read as a lower-case letter. An odd last character is ignored.
    static std::vector<uint8_t> parseHexToByteArray(std::string_view hex);
    // Upper-case hex of the bytes before the first zero byte.
    static std::string parseByte2HexString(std::string_view bytes);
    static std::string parseByteArray2HexString(std::string_view bytes);
    // Base64 with one space after every 15 complete three-byte groups.
    static std::string base64Encoding(const std::vector<uint8_t>& data);
};
