/*
 * Hashes text with OpenSSL digests into lowercase hex, strips chosen characters from typed input,
 * and finds emoji by walking ICU grapheme clusters. Each digest algorithm is fetched once into a
 * function-local static. MD5, SHA1, SHA256 and cacheFileName all pass through digest and then
 * toHexString. Each cleaning function has three overloads that funnel into the std::string one: a
 * null pointer gives an empty string and an empty optional stays empty.
 */
#include "kit/StringExtension.h"

#include <openssl/evp.h>
#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <array>
#include <cstring>
#include <memory>

#include "platform/core/Foundation.h"

namespace {

// U+2006 as UTF-8.
constexpr char kSpecialChar[] = "\xE2\x80\x86";

// Fetching an algorithm from its provider on every call costs more than
// hashing a short text: each is fetched once and kept for the whole process.
const EVP_MD* fetchedOr(const char* name, const EVP_MD* fallback) {
    // When the fetch yields nothing, the built-in constant for the same algorithm is returned
    // instead.
    const EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
    return md ? md : fallback;
}
const EVP_MD* md5() {
    // The static is initialised once, thread-safely, on first call, and the fetched object is
    // never freed.
    static const EVP_MD* const md = fetchedOr("MD5", EVP_md5());
    return md;
}
const EVP_MD* sha1() {
    static const EVP_MD* const md = fetchedOr("SHA1", EVP_sha1());
    return md;
}
const EVP_MD* sha256() {
    static const EVP_MD* const md = fetchedOr("SHA256", EVP_sha256());
    return md;
}

std::string digest(const EVP_MD* md, const void* data, size_t size) {
    // Sized for the largest digest any algorithm produces; EVP_Digest writes the actual length
    // into outSize, such as 16 bytes for MD5 or 32 for SHA-256.
    std::array<unsigned char, EVP_MAX_MD_SIZE> out{};
    unsigned int outSize = 0;
    // A failed digest yields an empty string rather than partial hex.
    if (EVP_Digest(data, size, out.data(), &outSize, md, nullptr) != 1) return {};
    // toHexString zeroes this local buffer as it formats it.
    return toHexString(out.data(), static_cast<int>(outSize));
}

std::string removeAll(std::string text, std::string_view needle) {
    // An empty needle would be found at every position without the text ever shrinking, so the
    // text comes back unchanged.
    if (needle.empty()) return text;
    size_t at = 0;
    while ((at = text.find(needle, at)) != std::string::npos) text.erase(at, needle.size());
    return text;
}

bool isEmojiSequence(const char16_t* units, size_t n) {
    // units points at one grapheme cluster of n UTF-16 units, and n is at least 1.
    const char16_t h = units[0];
    if (h >= 0xD800 && h <= 0xDBFF) {
        if (n < 2) return false;
        const char32_t l = units[1];
        // Standard surrogate decoding: a high unit 0xD83D with low unit 0xDE00 gives 0x3D * 0x400
        // + 0x200 + 0x10000 = 0x1F600.
        const char32_t cp = (char32_t(h) - 0xD800) * 0x400 + (l - 0xDC00) + 0x10000;
        return cp >= 0x1D000 && cp <= 0x1F77F;
    }
    // A cluster that starts outside the surrogate range but spans more than one unit counts only
    // when its second unit is U+20E3, as when a digit is followed by that mark.
    if (n >= 2) return units[1] == 0x20E3;
    // Single-unit clusters are matched against fixed ranges and, below, against individual code
    // points.
    if ((h >= 0x2100 && h <= 0x27FF) || (h >= 0x2B05 && h <= 0x2B07) || (h >= 0x2934 && h <= 0x2935) ||
        (h >= 0x3297 && h <= 0x3299))
        return true;
    switch (h) {
        case 0x00A9:
        case 0x00AE:
        case 0x2B1B:
        case 0x2B1C:
        case 0x2B50:
        case 0x2B55:
        case 0x3030:
        case 0x303D:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The length passed is text.size(), so embedded zero bytes are hashed too, unlike in
// cacheFileName.
std::string MD5(const std::string& text) { return digest(md5(), text.data(), UTF8Length(text)); }
std::string SHA1(const std::string& text) { return digest(sha1(), text.data(), UTF8Length(text)); }
std::string SHA256(const std::string& text) { return digest(sha256(), text.data(), UTF8Length(text)); }

size_t UTF8Length(const std::string& text) { return text.size(); }

std::string toHexString(unsigned char* bytes, int length) {
    std::string hex;
    if (bytes == nullptr || length <= 0) return hex;
    static constexpr char kDigits[] = "0123456789abcdef";
    hex.reserve(static_cast<size_t>(length) * 2);
    for (int i = 0; i < length; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 0x0F];
        // Each byte is cleared right after its two digits are taken, which leaves the caller's
        // buffer all zero on return.
        bytes[i] = 0;
    }
    return hex;
}

// strlen stops at the first zero byte, so "a\0b" hashes as "a".
std::string cacheFileName(const std::string& text) { return digest(md5(), text.data(), std::strlen(text.c_str())); }

bool containsEmoji(const std::string& text) {
    // Break offsets below index this UTF-16 copy, so it must outlive ustr, which aliases its
    // buffer read-only without copying.
    const std::u16string units = platform::toUtf16(text);
    if (units.empty()) return false;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // If ICU cannot build the iterator, the text is reported as containing no emoji.
    if (U_FAILURE(status) || !it) return false;
    const icu::UnicodeString ustr(false, units.data(), static_cast<int32_t>(units.size()));
    it->setText(ustr);
    bool found = false;
    // Every sequence is visited, as the platform's enumeration runs to the end.
    for (int32_t start = it->first(), end = it->next(); end != icu::BreakIterator::DONE;
         start = end, end = it->next()) {
        // end - start is at least 1, so isEmojiSequence may read units[0].
        if (isEmojiSequence(units.data() + start, static_cast<size_t>(end - start))) found = true;
    }
    return found;
}

bool containsSpecialChar(const std::string& text) { return text.find(kSpecialChar) != std::string::npos; }

std::string deleteSpecialChar(const std::string& text) { return removeAll(text, kSpecialChar); }
// A null pointer gives an empty string instead of reaching the std::string constructor.
std::string deleteSpecialChar(const char* text) { return text ? deleteSpecialChar(std::string(text)) : std::string(); }
std::optional<std::string> deleteSpecialChar(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return deleteSpecialChar(*text);
}

std::string deleteTelephoneSpecialChar(const std::string& text) {
    std::string out = text;
    // Marks are removed one after another over the same string, while spaces and letters stay, so
    // "+1 (555) 123-4567" becomes "1 555 1234567".
    for (const char* mark : {"-", "(", ")", "+", "#", ",", ";", "*"}) out = removeAll(std::move(out), mark);
    return out;
}
std::string deleteTelephoneSpecialChar(const char* text) {
    return text ? deleteTelephoneSpecialChar(std::string(text)) : std::string();
}
std::optional<std::string> deleteTelephoneSpecialChar(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return deleteTelephoneSpecialChar(*text);
}
