#pragma once

#include <string>
#include <string_view>

namespace devserver {

// Lowercase hexadecimal digests of bytes; the server's own, so it checks the
// app's requests without sharing the app's code.
std::string sha1Hex(std::string_view bytes);
std::string md5Hex(std::string_view bytes);
// Random bytes as uppercase or lowercase hexadecimal (tokens).
std::string randomHex(size_t bytes);

}  // namespace devserver
