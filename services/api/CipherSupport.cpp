/*
 * Thin layer over OpenSSL 3's EVP interface: `run` makes one complete encrypt or decrypt pass with
 * PKCS#7 padding, and `bytesFromHexSetting` turns hex text into key or iv bytes. Before each run,
 * the legacy and default providers are loaded once per process. Then the named cipher is fetched
 * and the key, iv and size are checked against it before any context is made. Every OpenSSL object
 * is held by a unique_ptr with its own free functor, so each early return releases it.
 */
#include "services/api/CipherSupport.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstdint>
#include <memory>
#include <mutex>

namespace cipher {

namespace {

// Single DES lives in OpenSSL 3's legacy provider; loading any provider
// explicitly turns off the implicit default one, so both are loaded. They stay
// loaded for the life of the process.
void loadProviders() {
    static std::once_flag once;
    std::call_once(once, [] {
        OSSL_PROVIDER_load(nullptr, "legacy");
        OSSL_PROVIDER_load(nullptr, "default");
    });
}

struct CipherFree {
    void operator()(EVP_CIPHER* c) const { EVP_CIPHER_free(c); }
};
struct ContextFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// Accepts either case; -1 marks a non-hex character.
int hexNibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::vector<uint8_t>> run(const char* name, Direction direction, const std::vector<uint8_t>& key,
                                        const std::vector<uint8_t>& iv, const std::vector<uint8_t>& input,
                                        size_t outputLimit) {
    loadProviders();
    std::unique_ptr<EVP_CIPHER, CipherFree> cipher(EVP_CIPHER_fetch(nullptr, name, nullptr));
    if (!cipher) return std::nullopt;
    const size_t block = static_cast<size_t>(EVP_CIPHER_get_block_size(cipher.get()));
    // The key must match the cipher's key length exactly; no padding or truncation is done.
    if (key.size() != static_cast<size_t>(EVP_CIPHER_get_key_length(cipher.get()))) return std::nullopt;
    const size_t ivLength = static_cast<size_t>(EVP_CIPHER_get_iv_length(cipher.get()));
    // The iv is checked and passed only for ciphers that use one (ECB has none), so a non-empty iv
    // is ignored there.
    if (ivLength > 0 && iv.size() != ivLength) return std::nullopt;
    // The output never exceeds the input plus one block; refuse up front what cannot fit.
    const size_t needed = direction == Direction::Encrypt ? (input.size() / block + 1) * block : input.size();
    // For encryption, padding always adds 1 to `block` bytes. With 13 input bytes and an 8-byte
    // block that is 16; with 16 it is 24. The INT32_MAX check keeps the input and the buffer
    // within the int lengths EVP takes.
    if (needed > outputLimit || input.size() > static_cast<size_t>(INT32_MAX) - block) return std::nullopt;

    std::unique_ptr<EVP_CIPHER_CTX, ContextFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return std::nullopt;
    const int enc = direction == Direction::Encrypt ? 1 : 0;
    if (EVP_CipherInit_ex2(ctx.get(), cipher.get(), key.data(), ivLength > 0 ? iv.data() : nullptr, enc, nullptr) != 1)
        return std::nullopt;
    EVP_CIPHER_CTX_set_padding(ctx.get(), 1);
    // Input plus one block is the most that Update and Final together can write.
    std::vector<uint8_t> out(input.size() + block);
    int written = 0, tail = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, input.data(), static_cast<int>(input.size())) != 1)
        return std::nullopt;
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &tail) != 1) return std::nullopt;
    // Decryption shrinks the result by the padding removed in Final.
    out.resize(static_cast<size_t>(written + tail));
    return out;
}

std::optional<std::vector<uint8_t>> bytesFromHexSetting(std::string_view hex) {
    // Empty text gives an empty vector, not nullopt.
    if (hex.size() % 2 != 0) return std::nullopt;
    std::vector<uint8_t> out;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = hexNibble(hex[i]), lo = hexNibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<uint8_t>(hi << 4 | lo));
    }
    return out;
}

}  // namespace cipher
