/*
 * Reads money from JSON values. A number is taken as is; a string is converted only after
 * isNumberText accepts all of its text. Either way, the result must pass PBIsAmount. PBAmountCents
 * turns an accepted amount into whole cents.
 */
#include "kit/PBAmount.h"

#include <cmath>
#include <string>

namespace {

// 2^53: the whole numbers a double holds exactly end here.
constexpr double kAmountCentsLimit = 9007199254740992.0;

bool isAmountBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isAmountDigit(char c) { return c >= '0' && c <= '9'; }

// Blanks, a sign, digits with at most one point, an exponent, blanks; nothing else.
bool isNumberText(const std::string& text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && isAmountBlank(text[i])) ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < n && isAmountDigit(text[i])) ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && isAmountDigit(text[i])) ++i, ++digits;
    }
    // Digits on either side of the point count, so "5." and ".5" pass while "." and "-" fail.
    if (digits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        size_t exponent = 0;
        while (i < n && isAmountDigit(text[i])) ++i, ++exponent;
        // "1e" and "1e+" have no exponent digits and are refused.
        if (exponent == 0) return false;
    }
    while (i < n && isAmountBlank(text[i])) ++i;
    // Any leftover character refuses the text, as in "12abc".
    return i == n;
}

}  // namespace

std::optional<double> PBAmountOf(const platform::Json& value) {
    double amount = 0;
    if (value.is_number()) {
        amount = platform::doubleValue(value);
    } else if (value.is_string()) {
        const std::string text = platform::textValue(value);
        if (!isNumberText(text)) return std::nullopt;
        amount = platform::doubleValue(text);
    } else {
        return std::nullopt;
    }
    // Rejects values that read as numbers but are too large, such as 1e308.
    if (!PBIsAmount(amount)) return std::nullopt;
    return amount;
}

// Also refuses infinity and NaN.
bool PBIsAmount(double value) { return std::fabs(value) * 100 < kAmountCentsLimit; }

// 0.125 becomes 12.5 cents and rounds to 13; -0.125 rounds to -13.
int64_t PBAmountCents(double amount) { return std::llround(amount * 100); }
