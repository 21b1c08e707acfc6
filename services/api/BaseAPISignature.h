#pragma once

#include <string>

#include "services/api/APIParameters.h"

// The "Sign" header: a digest over the day stamp, the parameter values, the
// login token and a fresh uuid, followed by that uuid, so the server knows the
// request comes from the app and was made today.
class BaseAPISignature {
public:
    BaseAPISignature() = delete;

    // sha1(stamp + values in key order + "#" + token + "#" + uuid) + "@" + uuid:
    // 40 lowercase and 32 uppercase hexadecimal digits around "@".
    static std::string generateSignedString(const APIParameters& parameters);
    // The same with the login token already read (the header builder reads it once for both uses).
    static std::string generateSignedString(const APIParameters& parameters, const std::string& token);
    // A fresh random uuid: 32 uppercase hexadecimal digits, no dashes.
    static std::string generateUUIDString();
    // Nine characters: year modulo 100, a fixed digit, month, a fixed digit,
    // day, a fixed digit; each number two digits. The date is today's in the
    // Gregorian calendar in the device time zone; the fixed digits come from
    // settings and must equal the server's.
    static std::string generateTimestampString();
};
