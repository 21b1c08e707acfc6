#pragma once

// DES (electronic codebook, PKCS#7 padding) of text into upper-case hex, kept
// for a server format that expects it. At most 1,023 plaintext bytes and 1,024
// ciphertext bytes; nullopt on any failure. The initialisation vector is the
// setting "des_iv" (16 hex digits); the mode itself does not use it.

#include <optional>
#include <string>

class DESCrypto {
public:
    // The key is the first 8 bytes of its UTF-8 text, padded with zero bytes.
    static std::optional<std::string> encryptUseDES(const std::string& plainText, const std::string& key);
    // Nullopt also when the deciphered bytes are not UTF-8 text.
    static std::optional<std::string> decryptUseDES(const std::string& cipherText, const std::string& key);
};
