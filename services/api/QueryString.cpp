/*
 * Builds URL query strings: each key and value is percent-escaped byte by byte, and the pairs are
 * joined with "&" in the order the parameters iterate. Keys differ from values only in keeping
 * square brackets.
 */
#include "services/api/QueryString.h"

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

std::string escape(std::string_view text, bool keepBrackets) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Read as unsigned so the high nibble of a byte above 0x7F indexes kHex correctly: the UTF-8
    // byte 0xC3 becomes "%C3".
    for (unsigned char c : text) {
        if (isUnreserved(c) || (keepBrackets && (c == '[' || c == ']'))) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

}  // namespace

std::string percentEscapeQueryKey(std::string_view key) { return escape(key, true); }
std::string percentEscapeQueryValue(std::string_view value) { return escape(value, false); }

std::string queryString(const APIParameters& parameters) {
    std::string query;
    for (const auto& [key, value] : parameters) {
        // "&" goes only between pairs, so no parameters give an empty string.
        if (!query.empty()) query += '&';
        query += percentEscapeQueryKey(key);
        query += '=';
        query += percentEscapeQueryValue(value);
    }
    return query;
}
