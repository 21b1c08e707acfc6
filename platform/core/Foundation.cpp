/*
 * Converts loosely typed values to numbers, booleans and text, answering bad input with zero or a
 * saturated value rather than failing. The string parsers take the longest valid prefix after
 * leading blanks. The Json readers dispatch on the value's type and fall back to those parsers for
 * strings. JSON parsing runs only after byte checks pass. The UTF-16 helpers use ICU to count and
 * cut text in UTF-16 units while keeping surrogate pairs together.
 */
#include "platform/core/Foundation.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace platform {

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

int64_t clampToInt64(double d) {
    // NaN maps to 0. The bounds are 2^63, the first double past the int64 range, so saturating
    // there keeps the cast below defined.
    if (std::isnan(d)) return 0;
    if (d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}
}  // namespace

int64_t integerValue(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    // A lone sign with no digits yields 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    uint64_t acc = 0;
    bool overflow = false;
    // Parsing stops at the first non-digit, so "  -12abc" gives -12 and "abc" gives 0.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        unsigned digit = text[i] - '0';
        // Once the next digit would overflow uint64, acc stays frozen while the remaining digits
        // are still consumed.
        if (acc > (std::numeric_limits<uint64_t>::max() - digit) / 10) overflow = true;
        else acc = acc * 10 + digit;
    }
    constexpr uint64_t maxPos = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (negative) {
        if (overflow || acc > maxPos + 1) return std::numeric_limits<int64_t>::min();
        // A magnitude of 2^63 is representable only as a negative, so it maps straight to the
        // minimum instead of being negated as a positive int64.
        return acc == maxPos + 1 ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(acc);
    }
    // Saturates: "99999999999999999999" gives the int64 maximum.
    if (overflow || acc > maxPos) return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(acc);
}

double doubleValue(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    // Take the longest prefix that is a plain decimal number.
    size_t start = i, j = i;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    size_t digits = 0;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j, ++digits;
    if (j < text.size() && text[j] == '.') {
        ++j;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j, ++digits;
    }
    // Input with no digits at all, such as ".", "-" or "abc", gives 0 without reaching strtod.
    if (digits == 0) return 0;
    if (j < text.size() && (text[j] == 'e' || text[j] == 'E')) {
        size_t k = j + 1;
        if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
        size_t expDigits = 0;
        while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]))) ++k, ++expDigits;
        // An exponent counts only when digits follow it: "1e5" gives 100000, but "1e" and "1e+"
        // read as 1.
        if (expDigits) j = k;
    }
    std::string number(text.substr(start, j - start));
    // strtod sees only the checked prefix, so "0x10", "inf" and "nan" read as 0 rather than in
    // strtod's extended forms.
    return std::strtod(number.c_str(), nullptr);
}

int64_t integerValue(const Json& v) {
    switch (v.type()) {
    case Json::value_t::number_integer: return v.get<int64_t>();
    case Json::value_t::number_unsigned: {
        auto u = v.get<uint64_t>();
        // Unsigned values above the int64 maximum saturate rather than wrap.
        return u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                               : static_cast<int64_t>(u);
    }
    // Fractions truncate toward zero: 2.9 gives 2 and -2.9 gives -2.
    case Json::value_t::number_float: return clampToInt64(v.get<double>());
    case Json::value_t::boolean: return v.get<bool>() ? 1 : 0;
    case Json::value_t::string: return integerValue(v.get_ref<const std::string&>());
    // Null, arrays and objects give 0.
    default: return 0;
    }
}

double doubleValue(const Json& v) {
    switch (v.type()) {
    case Json::value_t::number_integer: return static_cast<double>(v.get<int64_t>());
    case Json::value_t::number_unsigned: return static_cast<double>(v.get<uint64_t>());
    case Json::value_t::number_float: return v.get<double>();
    case Json::value_t::boolean: return v.get<bool>() ? 1 : 0;
    case Json::value_t::string: return doubleValue(v.get_ref<const std::string&>());
    default: return 0;
    }
}

int32_t intValue(const Json& v) { return static_cast<int32_t>(integerValue(v)); }

bool boolValue(const Json& v) {
    if (v.is_string()) {
        // Text is true when it starts (after blanks and zeros) with Y, y, T, t or 1-9.
        const auto& s = v.get_ref<const std::string&>();
        size_t i = 0;
        while (i < s.size() && isBlank(s[i])) ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        while (i < s.size() && s[i] == '0') ++i;
        // Examples: "  -007" and "00yes" are true because zeros are skipped first, while "0" and
        // "no" are false.
        return i < s.size() && std::string_view("YyTt123456789").find(s[i]) != std::string_view::npos;
    }
    // Non-strings are true when nonzero; null, arrays and objects read as 0 and so are false.
    return doubleValue(v) != 0;
}

std::string numberText(double value) {
    // Whole values under 1e15 in magnitude print without a decimal part, so 3.0 gives "3" and 2.5
    // gives "2.5"; all other values use fmt's own double formatting.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return fmt::format("{}", static_cast<int64_t>(value));
    return fmt::format("{}", value);
}

std::string textValue(const Json& v) {
    switch (v.type()) {
    case Json::value_t::string: return v.get<std::string>();
    case Json::value_t::number_integer: return std::to_string(v.get<int64_t>());
    case Json::value_t::number_unsigned: return std::to_string(v.get<uint64_t>());
    case Json::value_t::number_float: return numberText(v.get<double>());
    case Json::value_t::boolean: return v.get<bool>() ? "1" : "0";
    case Json::value_t::null:
    case Json::value_t::discarded: return "";
    // Arrays and objects are dumped as compact JSON, with invalid UTF-8 in strings replaced
    // instead of throwing.
    default: return v.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

const Json* member(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    // A member whose value is null counts as absent.
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

std::optional<std::string> memberText(const Json& object, std::string_view key) {
    if (const Json* m = member(object, key)) return textValue(*m);
    return std::nullopt;
}

std::optional<std::string> memberString(const Json& object, std::string_view key) {
    // Unlike memberText, only a string value is returned: {"a": 5} gives none here but "5" from
    // memberText.
    if (const Json* m = member(object, key); m && m->is_string()) return m->get<std::string>();
    return std::nullopt;
}

int64_t memberInteger(const Json& object, std::string_view key) {
    const Json* m = member(object, key);
    return m ? integerValue(*m) : 0;
}

double memberDouble(const Json& object, std::string_view key) {
    const Json* m = member(object, key);
    return m ? doubleValue(*m) : 0;
}

bool isValidUtf8(std::string_view bytes) {
    int32_t i = 0, n = static_cast<int32_t>(bytes.size());
    // ICU indexes with int32_t, so longer input is rejected before the loop.
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
    while (i < n) {
        UChar32 c;
        U8_NEXT(reinterpret_cast<const uint8_t*>(bytes.data()), i, n, c);
        // U8_NEXT sets c negative for any ill-formed or truncated sequence and advances i past it.
        if (c < 0) return false;
    }
    return true;
}

namespace {
// The deepest nesting of arrays and objects, brackets inside strings aside.
// Stops counting once past `limit`.
int nestingDepth(std::string_view bytes, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (inString) {
            // An escape skips the next byte, so \" does not end the string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            // Counting stops once past the limit, so very deep input is not scanned to its end.
            if (deepest > limit) break;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}
}  // namespace

std::optional<Json> parseJson(std::string_view bytes) {
    // A raw NUL is never valid JSON; the parser would take it for the end of input
    // and accept whatever came before it.
    if (bytes.find('\0') != std::string_view::npos || !isValidUtf8(bytes)) return std::nullopt;
    // Depth is checked on the raw bytes before the parser ever sees them.
    if (nestingDepth(bytes, kMaxJsonDepth) > kMaxJsonDepth) return std::nullopt;
    // With exceptions off, a syntax error comes back as a discarded value instead of a throw.
    Json parsed = Json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) return std::nullopt;
    return parsed;
}

std::u16string toUtf16(std::string_view utf8) {
    auto s = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    // The result is a copy, so it does not depend on s after return.
    return std::u16string(reinterpret_cast<const char16_t*>(s.getBuffer()), s.length());
}

std::string fromUtf16(std::u16string_view utf16) {
    icu::UnicodeString s(utf16.data(), static_cast<int32_t>(utf16.size()));
    std::string out;
    s.toUTF8String(out);
    return out;
}

// Counts UTF-16 units, not characters, so a character outside the BMP counts as 2.
size_t utf16Length(std::string_view utf8) { return toUtf16(utf8).size(); }

std::string utf16Prefix(std::string_view utf8, size_t units) {
    auto u = toUtf16(utf8);
    // When no cut is needed, the original bytes come back untouched rather than round-tripped
    // through UTF-16.
    if (units >= u.size()) return std::string(utf8);
    // Example: for "a" followed by a character written as a surrogate pair, units 2 would end on
    // the high half, so it drops to 1 and gives "a".
    if (units > 0 && (u[units - 1] & 0xFC00) == 0xD800) --units;  // keep pairs whole
    return fromUtf16(std::u16string_view(u).substr(0, units));
}

std::string utf16Suffix(std::string_view utf8, size_t units) {
    auto u = toUtf16(utf8);
    if (units >= u.size()) return std::string(utf8);
    size_t start = u.size() - units;
    // Example: for a surrogate pair followed by "b", units 2 would start on the low half, so start
    // moves forward and gives "b".
    if ((u[start] & 0xFC00) == 0xDC00) ++start;  // keep pairs whole
    return fromUtf16(std::u16string_view(u).substr(start));
}

}  // namespace platform
