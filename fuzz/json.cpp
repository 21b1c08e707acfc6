// JSON and the Foundation readings of values and texts: nothing throws or
// crashes, a parsed value writes out and reads back the same, nothing deeper
// than the limit gets through, and the text readings agree with the C library
// where both apply.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FuzzCheck.h"
#include "platform/core/Foundation.h"

using platform::Json;

namespace {

// Without recursion: the value may be nested far deeper than the stack allows.
int depthOf(const Json& value) {
    int deepest = 0;
    std::vector<std::pair<const Json*, int>> todo{{&value, 0}};
    while (!todo.empty()) {
        auto [v, depth] = todo.back();
        todo.pop_back();
        if (!v->is_array() && !v->is_object()) continue;
        deepest = std::max(deepest, depth + 1);
        for (const auto& child : *v) todo.push_back({&child, depth + 1});
    }
    return deepest;
}

void readEveryWay(const Json& value) {
    (void)platform::integerValue(value);
    (void)platform::doubleValue(value);
    (void)platform::intValue(value);
    (void)platform::boolValue(value);
    std::string text = platform::textValue(value);
    if (value.is_string()) FUZZ_CHECK(text == value.get_ref<const std::string&>());
    if (value.is_null()) FUZZ_CHECK(text.empty());
}

void readMembers(const Json& object) {
    if (!object.is_object()) {
        FUZZ_CHECK(platform::member(object, "StatusCode") == nullptr);
        return;
    }
    for (const auto& [key, child] : object.items()) {
        const Json* m = platform::member(object, key);
        FUZZ_CHECK((m == nullptr) == child.is_null());
        auto text = platform::memberText(object, key);
        FUZZ_CHECK(text.has_value() == (m != nullptr));
        if (m) FUZZ_CHECK(*text == platform::textValue(*m));
        auto string = platform::memberString(object, key);
        FUZZ_CHECK(string.has_value() == child.is_string());
        FUZZ_CHECK(platform::memberInteger(object, key) == (m ? platform::integerValue(*m) : 0));
        readEveryWay(child);
        readMembers(child);
    }
}

// integerValue of text against strtoll for the texts both read the same way:
// blanks, a sign and up to 18 digits.
void checkTextReadings(std::string_view text) {
    int64_t integer = platform::integerValue(text);
    double real = platform::doubleValue(text);
    (void)real;
    size_t i = 0;
    while (i < text.size() && std::string_view(" \t\n\v\f\r").find(text[i]) != std::string_view::npos) ++i;
    size_t signAt = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i + digits < text.size() && text[i + digits] >= '0' && text[i + digits] <= '9') ++digits;
    if (digits == 0) {
        FUZZ_CHECK(integer == 0);
    } else if (digits <= 18) {
        std::string prefix(text.substr(signAt, i + digits - signAt));
        FUZZ_CHECK(integer == std::strtoll(prefix.c_str(), nullptr, 10));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkTextReadings(bytes);
    if (platform::isValidUtf8(bytes)) {
        std::u16string units = platform::toUtf16(bytes);
        FUZZ_CHECK(platform::fromUtf16(units) == bytes);
        FUZZ_CHECK(platform::utf16Length(bytes) == units.size());
        std::string prefix = platform::utf16Prefix(bytes, units.size() / 2);
        FUZZ_CHECK(bytes.substr(0, prefix.size()) == prefix);
    }

    auto parsed = platform::parseJson(bytes);
    if (!parsed) {
        // Refused: either not JSON at all or nested past the limit.
        if (platform::isValidUtf8(bytes) && bytes.find('\0') == std::string_view::npos) {
            Json unbounded = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
            if (!unbounded.is_discarded()) FUZZ_CHECK(depthOf(unbounded) > platform::kMaxJsonDepth);
        }
        return 0;
    }
    FUZZ_CHECK(depthOf(*parsed) <= platform::kMaxJsonDepth);
    std::string written = parsed->dump();
    auto again = platform::parseJson(written);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(*again == *parsed);
    readEveryWay(*parsed);
    readMembers(*parsed);
    return 0;
}
