#pragma once

#include <map>
#include <string>
#include <vector>

namespace devserver {

// Whether a "Sign" header value is what the app computes for these query
// parameters, this "Authorization" token and one of the accepted day stamps:
// sha1(stamp + values in key order + "#" + token + "#" + uuid) + "@" + uuid,
// the digest lowercase and the uuid 32 uppercase hexadecimal digits.
bool isValidSign(const std::string& sign, const std::multimap<std::string, std::string>& params,
                 const std::string& token, const std::vector<std::string>& acceptedStamps);

}  // namespace devserver
