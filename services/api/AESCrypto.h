#pragma once

// AES-128 (cipher block chaining, PKCS#7 padding) of data and text into Base64,
// with the standard Base64 encoder and a forgiving decoder. The key ("aes_key",
// 16 characters) and the initialisation vector ("aes_iv", 32 hex digits) are
// settings. Nullopt on any failure.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

std::optional<std::string> AESEncryptWithData(const std::vector<uint8_t>& data);
std::optional<std::vector<uint8_t>> AESDecryptWithText(const std::string& base64);
std::optional<std::string> AESEncryptWithString(const std::string& text);
// Nullopt also when the deciphered bytes are not UTF-8 text.
std::optional<std::string> AESDecryptWithString(const std::string& base64);

// RFC 4648 alphabet with "=" padding and no line breaks; "" for no bytes.
std::string base64EncodingString(const std::vector<uint8_t>& data);
// Skips white space and "=" wherever they stand; any other character outside
// the alphabet, text that is not ASCII or a lone final character gives nullopt.
std::optional<std::vector<uint8_t>> dataWithBase64EncodedString(const std::optional<std::string>& text);
