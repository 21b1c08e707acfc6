/*
 * Hex-encodes SHA-1 and MD5 digests and random bytes through OpenSSL's EVP and RAND calls.
 */
#include "devserver/Digest.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <random>
#include <vector>

namespace devserver {

namespace {

// Each byte becomes two lowercase digits, high nibble first: 0x3C gives "3c".
std::string hex(const unsigned char* bytes, size_t length) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0x0F];
    }
    return out;
}

std::string digestHex(const EVP_MD* md, std::string_view bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> out{};
    unsigned int length = 0;
    // A failed digest answers an empty string. Otherwise length is the digest's own size: 20 bytes
    // for SHA-1, 16 for MD5.
    if (EVP_Digest(bytes.data(), bytes.size(), out.data(), &length, md, nullptr) != 1) return {};
    return hex(out.data(), length);
}

}  // namespace

std::string sha1Hex(std::string_view bytes) { return digestHex(EVP_sha1(), bytes); }
std::string md5Hex(std::string_view bytes) { return digestHex(EVP_md5(), bytes); }

// Answers 2 × bytes characters. When RAND_bytes fails, std::random_device fills the buffer
// instead.
std::string randomHex(size_t bytes) {
    std::vector<unsigned char> buf(bytes);
    if (RAND_bytes(buf.data(), static_cast<int>(buf.size())) != 1) {
        std::random_device rd;
        for (auto& b : buf) b = static_cast<unsigned char>(rd());
    }
    return hex(buf.data(), buf.size());
}

}  // namespace devserver
