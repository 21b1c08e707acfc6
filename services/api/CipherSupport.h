#pragma once

// What the DES and AES helpers share: OpenSSL's providers, loaded once, and the
// one-shot cipher call with a fixed output limit.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cipher {

enum class Direction { Encrypt, Decrypt };

// Runs `name` (an OpenSSL cipher name such as "DES-ECB") with PKCS#7 padding
// over the input. Fails, with nullopt, on any cipher error and when the
// output would not fit in `outputLimit` bytes.
std::optional<std::vector<uint8_t>> run(const char* name, Direction direction, const std::vector<uint8_t>& key,
                                        const std::vector<uint8_t>& iv, const std::vector<uint8_t>& input,
                                        size_t outputLimit);

// Bytes from hexadecimal text (either case); nullopt unless every pair is hex.
std::optional<std::vector<uint8_t>> bytesFromHexSetting(std::string_view hex);

}  // namespace cipher
