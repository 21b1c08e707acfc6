#pragma once

// Digests, input cleaning and emoji detection on text. Stateless and safe on
// any thread. Digests are lowercase hexadecimal of the text's UTF-8 bytes.

#include <cstddef>
#include <optional>
#include <string>

std::string MD5(const std::string& text);
std::string SHA1(const std::string& text);
std::string SHA256(const std::string& text);

// Number of bytes of the text in UTF-8.
size_t UTF8Length(const std::string& text);

// Lowercase hexadecimal of `length` bytes. Overwrites each byte of the caller's
// buffer with zero once it is formatted, so digests do not linger in memory.
// A length of 0 or less gives an empty string.
std::string toHexString(unsigned char* bytes, int length);

// MD5 of the text up to its first zero byte; equals MD5() for text without U+0000.
std::string cacheFileName(const std::string& text);

// True when any user-perceived character of the text is an emoji.
bool containsEmoji(const std::string& text);

// The six-per-em space U+2006 that some keyboards slip into typed text.
bool containsSpecialChar(const std::string& text);
std::string deleteSpecialChar(const std::string& text);
std::string deleteSpecialChar(const char* text);
std::optional<std::string> deleteSpecialChar(const std::optional<std::string>& text);

// Removes "-", "(", ")", "+", "#", ",", ";" and "*" from a typed phone number.
std::string deleteTelephoneSpecialChar(const std::string& text);
std::string deleteTelephoneSpecialChar(const char* text);
std::optional<std::string> deleteTelephoneSpecialChar(const std::optional<std::string>& text);
