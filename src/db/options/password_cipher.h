#pragma once

#include <string>
#include <string_view>

namespace tessaport {

// The cipher of stored passwords (settings store and logon sections of
// session files). Note: it hides passwords from a casual look; it is not
// protection against anyone who has the file and the passphrase.
//
// Key: the first n bytes (n = the passphrase's length in characters) of the
// passphrase's UTF-16LE form are hashed with MD5; the first eight characters
// of the digest's upper-case hexadecimal form are the eight DES key bytes.
// Encryption: the password's characters (UTF-16 code units; only the low
// eight bits of each are kept) are padded with U+0000 to a multiple of
// eight, each block of eight is encrypted with single DES in ECB mode and
// written as 16 lower-case hexadecimal digits. Decryption reverses it and
// drops trailing U+0000 characters.

// The passphrase stored files were written with, unless configured otherwise.
inline constexpr const char* kDefaultPasswordKey = "80697";

class TPasswordCipher {
public:
    explicit TPasswordCipher(std::string passphrase = kDefaultPasswordKey);

    // Fails with "Error: the last char is NULL char." when the password ends
    // with U+0000, and refuses a password that CanStorePassword rejects
    // rather than store it damaged. An empty password gives empty text.
    std::string Encrypt(std::string_view password) const;
    // Fails with "Error: not a Hex String" when a digit pair holds anything
    // but 0-9, A-F, a-f. An odd last digit and a short last block are ignored.
    std::string Decrypt(std::string_view hexText) const;

private:
    std::string passphrase_;
};

// Whether the cipher keeps every character of the password: only
// characters of Latin-1 (U+0000 to U+00FF) fit its eight bits.
bool CanStorePassword(std::string_view password);

// Why a password is refused: what + this text.
inline constexpr const char* kPasswordNotStorable =
    " cannot be stored: it holds a character outside Latin-1 (U+0000 to U+00FF), and a stored password keeps "
    "only those.";

// The configured passphrase: the value "PasswordKey" of the section
// "Security" in config.ini of the application-data folder Tessaport, or
// kDefaultPasswordKey when the file or the value is missing or empty.
std::string ConfiguredPasswordKey();

// Encrypt / decrypt with the configured passphrase (read on every call).
std::string EncryptPassword(std::string_view password);
std::string DecryptPassword(std::string_view hexText);

}  // namespace tessaport
