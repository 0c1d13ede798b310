/*
 * Turns stored passwords into hexadecimal DES ciphertext and back, keyed by a passphrase that is
 * read from config.ini or falls back to a built-in default. TDesKey derives a single-DES key from
 * the passphrase through MD5 and wipes its intermediate buffers, and later the cipher context.
 * TPasswordCipher::Encrypt pads the password's Latin-1 bytes to whole blocks, encrypts each block
 * and writes lower-case hex. Decrypt parses hex of either case, decrypts, strips trailing zero
 * bytes and converts the result to UTF-8. EncryptPassword and DecryptPassword build a new cipher
 * from ConfiguredPasswordKey on every call.
 */
#include "db/options/password_cipher.h"

#include <nettle/des.h>
#include <nettle/md5.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <utility>

#include "platform/error.h"
#include "platform/ini_file.h"
#include "platform/unicode.h"
#include "platform/user_folders.h"

namespace tessaport {

namespace {

// Ciphertext is written with kLowerHex; kUpperHex only spells the key bytes, and changing either
// the table or the key derivation would stop existing stored texts from decrypting.
constexpr char kLowerHex[] = "0123456789abcdef";
constexpr char kUpperHex[] = "0123456789ABCDEF";

// A DES context under the key of a passphrase, wiped when it goes.
class TDesKey {
public:
    // The passphrase goes to UTF-16 code units and then to little-endian byte pairs, so "ab"
    // becomes the bytes 'a', 0x00, 'b', 0x00.
    explicit TDesKey(const std::string& passphrase) {
        const std::u16string units = Utf8ToUtf16(passphrase);
        std::string utf16le;
        for (const char16_t unit : units) {
            utf16le.push_back(static_cast<char>(unit & 0xFF));
            utf16le.push_back(static_cast<char>(unit >> 8));
        }
        md5_ctx md5{};
        md5_init(&md5);
        // Only units.size() bytes of the byte buffer are hashed, which is its first half: for "ab"
        // these are 'a' and 0x00. Any change to this count changes every key.
        md5_update(&md5, units.size(), reinterpret_cast<const uint8_t*>(utf16le.data()));
        std::array<uint8_t, MD5_DIGEST_SIZE> digest{};
        md5_digest(&md5, digest.size(), digest.data());
        // Each digest byte gives two key bytes, its high nibble first. Only digest[0] to digest[3]
        // are used, so a digest starting 0x3A gives the key bytes '3' and 'A'.
        std::array<uint8_t, DES_KEY_SIZE> key{};
        for (size_t i = 0; i < key.size(); ++i) {
            const uint8_t byte = digest[i / 2];
            key[i] = static_cast<uint8_t>(kUpperHex[i % 2 == 0 ? byte >> 4 : byte & 0x0F]);
        }
        des_set_key(&context_, key.data());  // hexadecimal digits never form a weak key
        // The key, digest and byte copy of the passphrase are cleared so that they do not linger
        // in memory once the schedule is set.
        explicit_bzero(key.data(), key.size());
        explicit_bzero(digest.data(), digest.size());
        explicit_bzero(utf16le.data(), utf16le.size());
    }
    // Copying is deleted, so the DES schedule lives only in this object, and the destructor clears
    // it there.
    ~TDesKey() { explicit_bzero(&context_, sizeof context_); }
    TDesKey(const TDesKey&) = delete;
    TDesKey& operator=(const TDesKey&) = delete;

    // Both methods transform exactly one block in place, so the pointer must reach DES_BLOCK_SIZE
    // bytes.
    void Encrypt(uint8_t* block) { des_encrypt(&context_, DES_BLOCK_SIZE, block, block); }
    void Decrypt(uint8_t* block) { des_decrypt(&context_, DES_BLOCK_SIZE, block, block); }

private:
    des_ctx context_{};
};

// Returns -1 for any other character; Decrypt turns that into its "not a Hex String" error.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

TPasswordCipher::TPasswordCipher(std::string passphrase) : passphrase_(std::move(passphrase)) {}

// A character outside the Basic Multilingual Plane becomes surrogate units above 0xFF and is
// therefore refused. An empty password passes, and the UTF-16 copy is cleared before returning.
bool CanStorePassword(std::string_view password) {
    std::u16string units = Utf8ToUtf16(password);
    const bool fits = std::all_of(units.begin(), units.end(), [](char16_t unit) { return unit <= 0xFF; });
    explicit_bzero(units.data(), units.size() * sizeof(char16_t));
    return fits;
}

std::string TPasswordCipher::Encrypt(std::string_view password) const {
    if (!CanStorePassword(password)) throw TError(std::string("The password") + kPasswordNotStorable);
    std::u16string units = Utf8ToUtf16(password);
    // Decrypt drops trailing U+0000 as padding, so a password ending in U+0000 could not come back
    // unchanged.
    if (!units.empty() && units.back() == u'\0') throw TError("Error: the last char is NULL char.");
    while (units.size() % DES_BLOCK_SIZE != 0) units.push_back(u'\0');
    // The key is derived anew on each call from passphrase_, and it is wiped when this scope ends.
    TDesKey key(passphrase_);
    std::string hex;
    hex.reserve(units.size() * 2);
    // A 3-character password is padded to 8 units and gives one block of 16 hex digits; 9
    // characters give two blocks, or 32 digits. An empty password runs no block and returns "".
    for (size_t start = 0; start < units.size(); start += DES_BLOCK_SIZE) {
        std::array<uint8_t, DES_BLOCK_SIZE> block{};
        // After CanStorePassword, every unit is at most 0xFF, so keeping its low byte loses
        // nothing.
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(units[start + i] & 0xFF);
        key.Encrypt(block.data());
        for (const uint8_t byte : block) {
            hex.push_back(kLowerHex[byte >> 4]);
            hex.push_back(kLowerHex[byte & 0x0F]);
        }
        explicit_bzero(block.data(), block.size());
    }
    explicit_bzero(units.data(), units.size() * sizeof(char16_t));
    return hex;
}

// Hex digits of either case are accepted; a pair with any other character throws before anything
// is decrypted.
std::string TPasswordCipher::Decrypt(std::string_view hexText) const {
    std::string bytes;
    bytes.reserve(hexText.size() / 2);
    // The i + 1 bound skips a lone last digit, so 17 digits give 8 bytes.
    for (size_t i = 0; i + 1 < hexText.size(); i += 2) {
        const int high = HexDigit(hexText[i]);
        const int low = HexDigit(hexText[i + 1]);
        if (high < 0 || low < 0) throw TError("Error: not a Hex String");
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    // For example, 20 digits give 10 bytes, which are cut to the 8 of one whole block.
    bytes.resize(bytes.size() - bytes.size() % DES_BLOCK_SIZE);  // a short tail is ignored
    TDesKey key(passphrase_);
    for (size_t start = 0; start < bytes.size(); start += DES_BLOCK_SIZE) {
        key.Decrypt(reinterpret_cast<uint8_t*>(bytes.data() + start));
    }
    while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
    // The trailing zero bytes, which are Encrypt's padding, were removed just above. Each
    // remaining byte is one Latin-1 character, which is how Encrypt kept it.
    std::string text = Latin1ToUtf8(bytes);
    explicit_bzero(bytes.data(), bytes.size());
    return text;
}

// The error_code overload makes a missing or unreadable path fall back to the default instead of
// throwing.
std::string ConfiguredPasswordKey() {
    const std::string path = ConfigIniPath();
    std::error_code ec;
    // The default is also returned when the file exists but the Security/PasswordKey value is
    // empty.
    if (!std::filesystem::is_regular_file(path, ec)) return kDefaultPasswordKey;
    TIniFile config(path);
    std::string key = config.ReadString("Security", "PasswordKey");
    return key.empty() ? std::string(kDefaultPasswordKey) : key;
}

// Since the passphrase is read on each call, an edit to config.ini takes effect on the next call.
std::string EncryptPassword(std::string_view password) {
    return TPasswordCipher(ConfiguredPasswordKey()).Encrypt(password);
}

std::string DecryptPassword(std::string_view hexText) {
    return TPasswordCipher(ConfiguredPasswordKey()).Decrypt(hexText);
}

}  // namespace tessaport
