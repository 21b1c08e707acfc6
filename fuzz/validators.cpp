// The validators and version comparison on any text: each validator answers
// as its plain pattern does wherever that pattern finishes (short texts), in
// bounded time everywhere, and version comparison is a consistent order.
// Input: the text; for versions, two texts split at the first line break.

#include <unicode/regex.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "kit/PBUtils.h"
#include "kit/StringVersion.h"

namespace {

// The plain forms of the patterns, as users of the kit know them.
struct Reference {
    const char* pattern;
    bool (*validator)(const std::string&);
};

const Reference kReferences[] = {
    {R"(^[0-9A-Za-z\u4e00-\u9fa5]+$)", PBUtils::detectIsValidUserName},
    {R"(^[0-9A-Za-z]{6,18}$)", PBUtils::detectIsValidPassword},
    {R"(^(13[0-9]|15[0-9]|17[0678]|18[0-9]|14[57])[0-9]{8}$)", PBUtils::detectIsValidMobile},
    {R"(^(0[0-9]{2,3}\-)?([2-9][0-9]{6,7})+(\-[0-9]{1,4})?$)", PBUtils::detectIsValidImmobile},
    {R"((^[0-9]{15}$)|(^[1-9]{1}[0-9]{16}([0-9]|X)$))", PBUtils::detectIsValidPhotoId},
    {R"([1-9]{1}(\d+){5})", PBUtils::detectIsValidPostCode},
    {R"(^[A-Za-z0-9]+([-_.][A-Za-z0-9]+)*@([A-Za-z0-9]+[-.])+[A-Za-z0-9]{2,5}$)", PBUtils::detectIsValidEmail},
    {R"((http|ftp|https)://[\w\-_]+(\.[\w\-_]+)+([\w\-\.,@?^=%:/~\+#]*[\w\-\@?^=%/~\+#])?)",
     PBUtils::detectIsValidUrl},
    {R"(^[\u4e00-\u9fa5]{1}[A-Za-z]{1}[0-9A-Za-z]{5}$)", PBUtils::detectIsValidCarNo},
    {R"(^[1-9]{1}([0-9]*)$)", PBUtils::detectIsValidCoinNo},
    {R"(^[0-9A-Za-z]{17}$)", PBUtils::detectIsValidChassisNo},
};

// The plain pattern's whole-text answer; none when it runs out of time.
std::optional<bool> referenceAnswer(const char* pattern, const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0, parseError, status));
    FUZZ_CHECK(U_SUCCESS(status));
    icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(input, status));
    matcher->setTimeLimit(200, status);
    bool matched = matcher->matches(status);
    if (status == U_REGEX_TIME_OUT) return std::nullopt;
    FUZZ_CHECK(U_SUCCESS(status));
    return matched;
}

void checkVersions(std::string_view input) {
    size_t split = input.find('\n');
    std::string a(input.substr(0, split));
    std::string b(split == std::string_view::npos ? std::string_view() : input.substr(split + 1));
    int ab = compareVersions(a, b), ba = compareVersions(b, a);
    FUZZ_CHECK(ab >= -1 && ab <= 1);
    FUZZ_CHECK(ab == -ba);
    FUZZ_CHECK(compareVersions(a, a) == 0);
    FUZZ_CHECK(systemVersionLessThan(a, b) == (ab < 0));
    FUZZ_CHECK(systemVersionEqualTo(a, b) == (ab == 0));
    FUZZ_CHECK(systemVersionGreaterThan(a, b) == (ab > 0));
    FUZZ_CHECK(systemVersionLessThanOrEqualTo(a, b) == (ab <= 0));
    FUZZ_CHECK(systemVersionGreaterThanOrEqualTo(a, b) == (ab >= 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    for (const auto& reference : kReferences) {
        bool answer = reference.validator(text);
        // Long texts would only measure the plain patterns' backtracking.
        if (size <= 64)
            if (auto expected = referenceAnswer(reference.pattern, text)) FUZZ_CHECK(answer == *expected);
    }
    (void)PBUtils::detectIsValidBankNo(text);
    checkVersions(text);
    return 0;
}
