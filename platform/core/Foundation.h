#pragma once

// Foundation's number and text semantics over JSON values. This is the only
// place that touches nlohmann's throwing accessors: nothing here throws, for
// any value of any shape.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

using Json = nlohmann::json;

// An error as the platform reports it: a domain, a code and the text a screen shows.
struct Error {
    std::string domain;
    int64_t code = 0;
    std::optional<std::string> description;
    bool operator==(const Error&) const = default;
};

// integerValue of text: leading blanks, an optional sign, digits up to the first
// non-digit; 0 when there are none. Saturates instead of overflowing.
int64_t integerValue(std::string_view text);
// doubleValue/floatValue of text: leading blanks, a decimal number prefix; 0 when none.
double doubleValue(std::string_view text);
inline int64_t integerValue(const std::string& text) { return integerValue(std::string_view(text)); }
inline int64_t integerValue(const char* text) { return integerValue(std::string_view(text)); }
inline double doubleValue(const std::string& text) { return doubleValue(std::string_view(text)); }
inline double doubleValue(const char* text) { return doubleValue(std::string_view(text)); }
// The same readings of a JSON value: numbers truncate toward zero, true is 1,
// text is read as above, null, absent, arrays and objects are 0.
int64_t integerValue(const Json& value);
double doubleValue(const Json& value);
int32_t intValue(const Json& value);
bool boolValue(const Json& value);

// The "%@" text of a value: text as is; numbers in their shortest form
// (123.0 -> "123", 12.5 -> "12.5"); true/false as "1"/"0"; null as "";
// arrays and objects as compact JSON.
std::string textValue(const Json& value);
std::string numberText(double value);

// A member of an object, or nullptr when the value is not an object, the key is
// absent or its value is JSON null.
const Json* member(const Json& object, std::string_view key);
// A member read as "%@" text; nullopt when member() finds nothing.
std::optional<std::string> memberText(const Json& object, std::string_view key);
// A member that is JSON text; nullopt for any other type.
std::optional<std::string> memberString(const Json& object, std::string_view key);
int64_t memberInteger(const Json& object, std::string_view key);
double memberDouble(const Json& object, std::string_view key);

// Arrays and objects nested deeper than this are refused: reading and writing
// a value recurse once per level, and no reply needs more than a few.
inline constexpr int kMaxJsonDepth = 256;

// Parses bytes as JSON (any top-level value); nullopt on any fault, invalid
// UTF-8 and nesting beyond kMaxJsonDepth included. Every reader of outside JSON
// (API replies, web API replies, settings) goes through here.
std::optional<Json> parseJson(std::string_view bytes);

// UTF-16 units, as the platform counts characters.
size_t utf16Length(std::string_view utf8);
// The first `units` UTF-16 units of the text (never splitting a surrogate pair).
std::string utf16Prefix(std::string_view utf8, size_t units);
// The last `units` UTF-16 units of the text (never splitting a surrogate pair).
std::string utf16Suffix(std::string_view utf8, size_t units);
// The same for text that may be absent: an absent text gives an empty one.
inline std::string utf16PrefixOrEmpty(const std::optional<std::string>& utf8, size_t units) {
    return utf8 ? utf16Prefix(std::string_view(*utf8), units) : std::string();
}
std::u16string toUtf16(std::string_view utf8);
std::string fromUtf16(std::u16string_view utf16);
bool isValidUtf8(std::string_view bytes);

}  // namespace platform
