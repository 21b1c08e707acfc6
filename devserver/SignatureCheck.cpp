/*
 * Checks a "Sign" header by splitting it into a 40-digit lowercase hexadecimal digest and a
 * 32-digit uppercase hexadecimal uuid joined by "@". It then recomputes SHA-1 over each accepted
 * stamp, the concatenated parameter values, the token and the uuid. The sign is accepted as soon
 * as any stamp reproduces the digest.
 */
#include "devserver/SignatureCheck.h"

#include "devserver/Digest.h"

namespace devserver {

namespace {

bool allOf(const std::string& text, bool (*accept)(char)) {
    for (char c : text)
        if (!accept(c)) return false;
    return true;
}
bool isLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool isUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

}  // namespace

bool isValidSign(const std::string& sign, const std::multimap<std::string, std::string>& params,
                 const std::string& token, const std::vector<std::string>& acceptedStamps) {
    // 73 is 40 digest digits, the "@" at index 40, and 32 uuid digits.
    if (sign.size() != 73 || sign[40] != '@') return false;
    std::string digest = sign.substr(0, 40);
    std::string uuid = sign.substr(41);
    if (!allOf(digest, isLowerHex) || !allOf(uuid, isUpperHex)) return false;
    std::string values;
    // Only the values are joined, with no separator; values under a repeated key keep the order
    // they were inserted.
    for (const auto& [key, value] : params) values += value;  // a multimap keeps keys in byte order
    for (const auto& stamp : acceptedStamps) {
        if (stamp.empty()) continue;
        if (sha1Hex(stamp + values + "#" + token + "#" + uuid) == digest) return true;
    }
    return false;
}

}  // namespace devserver
