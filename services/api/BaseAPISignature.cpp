/*
 * Builds the request signature: a day stamp, the parameter values, the login token and a fresh
 * uuid are hashed, and the uuid is appended after "@". Each thread keeps two caches: a Gregorian
 * calendar for the configured zone and a block of OpenSSL random bytes. The uuid comes from the
 * random block and falls back to std::random_device when OpenSSL fails. The stamp's date is read
 * through the calendar, and its three fixed digits come from settings.
 */
#include "services/api/BaseAPISignature.h"

#include <fmt/format.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <array>
#include <cstring>
#include <memory>
#include <random>

#include "kit/StringExtension.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Settings.h"
#include "services/records/UserInfo.h"

namespace {

// ASCII-only lowering: bytes outside 'A'..'Z' pass through unchanged.
char lowered(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Building a calendar and loading its zone costs more than the rest of the
// signature: each thread keeps one, rebuilt only when the zone setting changes.
struct DayCalendar {
    std::string zoneId;
    std::unique_ptr<icu::GregorianCalendar> calendar;

    icu::GregorianCalendar* forZone(const std::string& id) {
        if (calendar && id == zoneId) return calendar.get();
        // The old calendar is dropped before the new one is built. A failed build leaves
        // `calendar` null, so the next call retries even for the same id, and the caller gets
        // nullptr.
        calendar.reset();
        zoneId = id;
        UErrorCode status = U_ZERO_ERROR;
        auto made = std::make_unique<icu::GregorianCalendar>(
            icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id)), status);
        if (U_SUCCESS(status)) calendar = std::move(made);
        return calendar.get();
    }
};
thread_local DayCalendar tDayCalendar;

// Random bytes drawn from OpenSSL a block at a time: one draw costs about as
// much as a whole signature, whatever its size. Bytes handed out are wiped.
class RandomBlock {
public:
    // Fills `out`; false when the generator failed.
    bool take(unsigned char* out, size_t count) {
        // A draw bigger than the whole block goes straight to OpenSSL and leaves the block alone.
        if (count > sizeof block_) return RAND_bytes(out, static_cast<int>(count)) == 1;
        // Refills only when the rest of the block is too short. For example, the first 16-byte
        // take finds used_ at 512, refills and leaves used_ at 16; the 33rd such take refills
        // again.
        if (sizeof block_ - used_ < count) {
            if (RAND_bytes(block_, static_cast<int>(sizeof block_)) != 1) return false;
            used_ = 0;
        }
        std::memcpy(out, block_ + used_, count);
        OPENSSL_cleanse(block_ + used_, count);
        used_ += count;
        return true;
    }
    ~RandomBlock() { OPENSSL_cleanse(block_, sizeof block_); }

private:
    unsigned char block_[512] = {};
    // Starting at full size marks the block as spent, so the first take refills it.
    size_t used_ = sizeof block_;
};
thread_local RandomBlock tRandomBlock;

}  // namespace

std::string BaseAPISignature::generateSignedString(const APIParameters& parameters) {
    return generateSignedString(parameters, UserInfo::userAuthByLogin());
}

std::string BaseAPISignature::generateSignedString(const APIParameters& parameters, const std::string& token) {
    std::string uuid = generateUUIDString();
    std::string values;
    for (const auto& [key, value] : parameters) values += value;  // the map keeps keys in ascending order
    std::string digest = SHA1(generateTimestampString() + values + "#" + token + "#" + uuid);
    // The digest is lowered after hashing, whatever case SHA1 returns.
    for (char& c : digest) c = lowered(c);
    return digest + "@" + uuid;
}

std::string BaseAPISignature::generateUUIDString() {
    std::array<unsigned char, 16> bytes{};
    if (!tRandomBlock.take(bytes.data(), bytes.size())) {
        std::random_device rd;
        // Fallback when OpenSSL fails: each byte is the low eight bits of one random_device draw.
        for (auto& b : bytes) b = static_cast<unsigned char>(rd());
    }
    // Keeps the low nibble of byte 6 and sets its high nibble to 4.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    // Keeps the low six bits of byte 8 and sets the top two to 10.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out(bytes.size() * 2, '0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        out[2 * i] = kHex[bytes[i] >> 4];
        out[2 * i + 1] = kHex[bytes[i] & 0x0F];
    }
    return out;
}

std::string BaseAPISignature::generateTimestampString() {
    std::string digits = platform::Settings::dayStampDigits();
    // Missing setting digits become '0': with "7" set, the stamp's fixed digits are 7, 0, 0.
    auto fixed = [&digits](size_t i) { return i < digits.size() ? digits[i] : '0'; };
    int year = 0, month = 0, day = 0;
    // Without a calendar, or on any ICU error below, the date parts stay 0 and the stamp reads
    // "00" + digit + "00" + digit + "00" + digit.
    if (icu::GregorianCalendar* calendar = tDayCalendar.forZone(platform::Settings::timeZone())) {
        UErrorCode status = U_ZERO_ERROR;
        // ICU's setTime takes milliseconds, hence the scaling.
        calendar->setTime(platform::Clock::now() * 1000.0, status);
        year = calendar->get(UCAL_YEAR, status);
        // ICU months count from 0.
        month = calendar->get(UCAL_MONTH, status) + 1;
        day = calendar->get(UCAL_DATE, status);
        if (U_FAILURE(status)) year = month = day = 0;
    }
    return fmt::format("{:02}{}{:02}{}{:02}{}", year % 100, fixed(0), month, fixed(1), day, fixed(2));
}
