/*
 * Encrypts and decrypts text with DES through the shared cipher helper, turning text into bytes on
 * the way in and bytes into upper-case hex on the way out. Both public methods go through crypt,
 * which builds the key from the key text and reads the initialisation vector from settings on
 * every call. A failure is logged and returned as nullopt.
 */
#include "services/api/DESCrypto.h"

#include <cstdio>

#include "platform/core/Foundation.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "services/api/CipherSupport.h"
#include "services/api/DESConvert.h"

namespace {

constexpr size_t kBufferSize = 1024;

std::optional<std::vector<uint8_t>> crypt(cipher::Direction direction, const std::vector<uint8_t>& input,
                                          const std::string& key) {
    const auto keyBytes = DESConvert::parseByteArray(key);
    // The mode uses no initialisation vector; the configured one is handed over all the same.
    const auto iv = cipher::bytesFromHexSetting(platform::Settings::string("des_iv")).value_or(std::vector<uint8_t>{});
    return cipher::run("DES-ECB", direction, {keyBytes.begin(), keyBytes.end()}, iv, input, kBufferSize);
}

}  // namespace

std::optional<std::string> DESCrypto::encryptUseDES(const std::string& plainText, const std::string& key) {
    const auto out = crypt(cipher::Direction::Encrypt, {plainText.begin(), plainText.end()}, key);
    if (!out) {
        platform::Log::write("DES加密失败");
        return std::nullopt;
    }
    platform::Log::write("DES加密成功");
    // Every byte, zero bytes included.
    std::string hex;
    // Room for two hex digits and the terminator that snprintf writes: byte 0x0A becomes "0A", and
    // a zero byte becomes "00".
    char pair[3];
    for (uint8_t b : *out) {
        std::snprintf(pair, sizeof pair, "%02X", b);
        hex += pair;
    }
    return hex;
}

std::optional<std::string> DESCrypto::decryptUseDES(const std::string& cipherText, const std::string& key) {
    // The ciphertext is read through parseHexToByteArray, so an odd last character is dropped
    // before deciphering.
    const auto out = crypt(cipher::Direction::Decrypt, DESConvert::parseHexToByteArray(cipherText), key);
    if (!out) {
        platform::Log::write("DES解密失败");
        return std::nullopt;
    }
    platform::Log::write("DES解密成功");
    std::string text(out->begin(), out->end());
    if (!platform::isValidUtf8(text)) return std::nullopt;
    return text;
}
