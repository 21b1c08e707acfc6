/*
 * Orders version strings by walking both in UTF-16 with two cursors, comparing whole digit runs
 * numerically and any other unit by value. Each of the five predicates reduces compareVersions to
 * one sign test.
 */
#include "kit/StringVersion.h"

#include <string_view>

#include "platform/core/Foundation.h"

namespace {

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Compares two runs of ASCII digits by value without converting them, so that
// runs longer than any integer type still order correctly.
int compareDigitRuns(std::u16string_view a, std::u16string_view b) {
    while (a.size() > 1 && a.front() == u'0') a.remove_prefix(1);
    while (b.size() > 1 && b.front() == u'0') b.remove_prefix(1);
    // Leading zeros are stripped but one digit is kept, so "007" and "7" compare equal and "00"
    // becomes "0". After that a longer run is the larger number, and runs of equal length compare
    // digit by digit.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

int compareVersions(const std::string& version, const std::string& other) {
    const std::u16string a = platform::toUtf16(version);
    const std::u16string b = platform::toUtf16(other);
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // Only when both sides are at a digit are whole runs compared: "1.10" against "1.9"
        // compares 10 with 9 and returns 1, where unit order would put '1' before '9'.
        if (isDigit(a[i]) && isDigit(b[j])) {
            size_t ei = i, ej = j;
            while (ei < a.size() && isDigit(a[ei])) ++ei;
            while (ej < b.size() && isDigit(b[ej])) ++ej;
            const int c =
                compareDigitRuns(std::u16string_view(a).substr(i, ei - i), std::u16string_view(b).substr(j, ej - j));
            if (c != 0) return c;
            i = ei;
            j = ej;
            continue;
        }
        // A digit against a non-digit falls through to here and compares by code unit.
        if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    // When all compared parts are equal, the side with characters left is higher, so "1.0" is
    // below "1.0.0".
    const bool aDone = i >= a.size(), bDone = j >= b.size();
    if (aDone && bDone) return 0;
    return aDone ? -1 : 1;
}

bool systemVersionLessThan(const std::string& version, const std::string& other) {
    return compareVersions(version, other) < 0;
}
bool systemVersionEqualTo(const std::string& version, const std::string& other) {
    return compareVersions(version, other) == 0;
}
bool systemVersionGreaterThan(const std::string& version, const std::string& other) {
    return compareVersions(version, other) > 0;
}
bool systemVersionLessThanOrEqualTo(const std::string& version, const std::string& other) {
    return compareVersions(version, other) <= 0;
}
bool systemVersionGreaterThanOrEqualTo(const std::string& version, const std::string& other) {
    return compareVersions(version, other) >= 0;
}
