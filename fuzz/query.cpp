// Query building: parameters made from the input are escaped, joined in key
// order and decoded back to exactly the same parameters, and only safe
// characters reach the URL. Input: keys and values separated by NUL bytes.

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "services/api/APIParameters.h"
#include "services/api/QueryString.h"

namespace {

// Gives 0 to 15 for a digit or an uppercase hex letter and -1 for anything else, so a lowercase
// escape such as "%2f" makes percentDecode refuse the whole text.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;  // the escaping writes uppercase only
}

// Undoes the escaping: each "%XY" becomes the one byte hi * 16 + lo, so "%2B" gives '+', and any
// other character is copied as it stands; it answers nothing for a broken escape.
std::optional<std::string> percentDecode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // A '%' needs two more characters after it: "%4" at the end of the text is refused.
        if (i + 2 >= text.size()) return std::nullopt;
        int hi = hexDigit(text[i + 1]), lo = hexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi << 4 | lo);
        i += 2;
    }
    return out;
}

// Letters, digits, "-._~" and the '%' of an escape, with brackets allowed in keys only; '=' and
// '&' never pass, which keeps splitting the query on them unambiguous.
bool safeInQuery(char c, bool inKey) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~' || c == '%' ||
           (inKey && (c == '[' || c == ']'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> pieces;
    size_t start = 0;
    // Running to i == size always closes a last piece, so even empty input gives one empty piece
    // and pieces[0] exists below.
    for (size_t i = 0; i <= input.size(); ++i)
        if (i == input.size() || input[i] == '\0') {
            pieces.emplace_back(input.substr(start, i - start));
            start = i + 1;
        }
    APIParameters parameters;
    // Pieces pair up as key and value; an odd last piece is left out, and a repeated key keeps the
    // value of its last pair. For "a\0b\0c" the parameters are {a: b}.
    for (size_t i = 0; i + 1 < pieces.size(); i += 2) parameters[pieces[i]] = pieces[i + 1];

    std::string query = queryString(parameters);
    if (parameters.empty()) {
        FUZZ_CHECK(query.empty());
        return 0;
    }
    APIParameters decoded;
    std::string previousKey;
    bool first = true;
    size_t at = 0;
    // The last pair ends at the query's end, and then at becomes size + 1, which stops the loop; a
    // trailing '&' would leave an empty pair that fails the '=' check.
    while (at <= query.size()) {
        size_t end = query.find('&', at);
        if (end == std::string::npos) end = query.size();
        std::string_view pair(query.data() + at, end - at);
        size_t eq = pair.find('=');
        FUZZ_CHECK(eq != std::string_view::npos);
        for (char c : pair.substr(0, eq)) FUZZ_CHECK(safeInQuery(c, true));
        for (char c : pair.substr(eq + 1)) FUZZ_CHECK(safeInQuery(c, false));
        auto key = percentDecode(pair.substr(0, eq));
        auto value = percentDecode(pair.substr(eq + 1));
        FUZZ_CHECK(key && value);
        FUZZ_CHECK(first || previousKey < *key);  // ascending, each key once
        // Escaping the decoded key again must give back its exact text, so each key has only one
        // escaped form.
        FUZZ_CHECK(percentEscapeQueryKey(*key) == pair.substr(0, eq));
        previousKey = *key;
        first = false;
        decoded[*key] = *value;
        at = end + 1;
    }
    FUZZ_CHECK(decoded == parameters);

    // The fixed list stops at the first absent value; an empty text is sent.
    std::optional<std::string> second;
    // With input "x" there is no second value, so only "a" is listed; with "x\0y" all three are
    // listed and "c" is empty.
    if (pieces.size() > 1 && !pieces[1].empty()) second = pieces[1];
    APIParameters listed = parameterList({{"a", pieces[0]}, {"b", second}, {"c", std::string()}});
    FUZZ_CHECK(listed.count("a") == 1 && listed.at("a") == pieces[0]);
    FUZZ_CHECK(listed.count("b") == (second ? 1u : 0u));
    FUZZ_CHECK(listed.count("c") == (second ? 1u : 0u));
    return 0;
}
