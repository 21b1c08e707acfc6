/*
 * Builds the address of an ad picture on the image service and refuses any result that is not
 * well-formed URL text or that lands on another scheme and authority than the service's base.
 * PVAEscapeImagePath percent-escapes every byte outside the allowed set. PVAAdImageURL joins the
 * base, the path and the suffix, checks the whole string with isURLText, then compares
 * schemeAndAuthority of the result with that of the base.
 */
#include "ads/PVAAdImageURL.h"

#include <cctype>

#include "kit/PBUtils.h"

namespace {

// What a URL carries unescaped: letters, digits and the marks RFC 2396 allows,
// "#" included.
bool isURLCharacter(unsigned char c) {
    if (std::isalnum(c)) return true;
    return std::string_view("-_.!~*'();/?:@&=+$,#").find(static_cast<char>(c)) != std::string_view::npos;
}

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// A URL text: legal characters and well-formed "%XX" escapes only.
bool isURLText(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // A "%" must be followed by two hex digits. In "a%2" (size 3) the "%" is at i = 1 and
            // i + 2 = 3 is not below the size, so a cut-off escape fails.
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
            i += 2;
        } else if (!isURLCharacter(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

// "scheme://authority" of a URL, up to the first "/", "?" or "#" after "://";
// empty when there is no "://".
std::string_view schemeAndAuthority(std::string_view url) {
    size_t start = url.find("://");
    if (start == std::string_view::npos) return {};
    size_t end = url.find_first_of("/?#", start + 3);
    return url.substr(0, end == std::string_view::npos ? url.size() : end);
}

// "http:", "javascript:"... at the start of a path.
bool startsWithScheme(std::string_view path) {
    if (path.empty() || !std::isalpha(static_cast<unsigned char>(path[0]))) return false;
    for (char c : path) {
        if (c == ':') return true;
        // Only letters, digits, "+", "-" and "." may come before the ":". So "a/b:c" stops at "/",
        // and "12:30" already failed on its first character.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    }
    return false;
}

}  // namespace

std::string PVAEscapeImagePath(std::string_view path) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (char ch : path) {
        auto c = static_cast<unsigned char>(ch);
        if (isURLCharacter(c)) {
            out += ch;
        } else {
            out += '%';
            // High nibble, then low nibble: a blank (0x20) becomes "%20" and "é" (0xC3 0xA9)
            // becomes "%C3%A9".
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

std::optional<std::string> PVAAdImageURL(std::string_view path, std::string_view suffix, bool escapePath) {
    // A scheme in the path is refused before the base is fetched.
    if (path.empty() || startsWithScheme(path)) return std::nullopt;
    std::string base = PBUtils::fetchPhotoBaseUrl();
    std::string url = base;
    url += escapePath ? PVAEscapeImagePath(path) : std::string(path);
    url += suffix;
    // Checked after joining. With escapePath false, a raw blank or a stray "%" in the path fails
    // here.
    if (!isURLText(url)) return std::nullopt;
    std::string_view host = schemeAndAuthority(base);
    if (host.empty() || schemeAndAuthority(url) != host) return std::nullopt;
    return url;
}
