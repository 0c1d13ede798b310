// Stored-password cipher. The expected hexadecimal texts were computed
// outside this code base: the key with md5sum over the first five bytes of
// the UTF-16LE passphrase, the blocks with
//   openssl enc -des-ecb -K <hex of the 8 key characters> -nopad
//       -provider legacy -provider default
// over the NUL-padded 8-bit password.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/options/password_cipher.h"
#include "platform/error.h"
#include "platform/user_folders.h"
#include "support/temp_dir.h"

namespace tessaport {
namespace {

struct Vector {
    const char* passphrase;
    std::string password;
    const char* hex;
    std::string decrypted;  // what comes back
};

const std::vector<Vector> kVectors = {
    {"80697", "db2inst1", "98781a7a909eedc4", "db2inst1"},                           // exactly 8: one block
    {"80697", "db2inst12", "98781a7a909eedc4dec28f22dfaa1046", "db2inst12"},         // 9: two blocks
    {"80697", "abc", "d19aac0805254ba5", "abc"},                                     // padded with U+0000
    {"80697", "\xC3\xA9t\xC3\xA9", "6621b9676f49f7c9", "\xC3\xA9t\xC3\xA9"},         // U+00E9 is one byte
    {"80697", std::string("a\0b", 3), "aad67d4db11871f1", std::string("a\0b", 3)},   // inner U+0000 kept
    {"12345", "db2inst1", "a4c5dee44ee24c0e", "db2inst1"},                           // another passphrase
    {"80697", "", "", ""},
};

TEST(PasswordCipher, MatchesIndependentlyComputedVectors) {
    for (const Vector& v : kVectors) {
        const TPasswordCipher cipher(v.passphrase);
        EXPECT_EQ(cipher.Encrypt(v.password), v.hex) << v.password;
        EXPECT_EQ(cipher.Decrypt(v.hex), v.decrypted) << v.hex;
    }
}

// Eight bits per character cannot hold a character outside Latin-1: such a
// password is refused instead of being stored damaged. What an earlier
// version stored for one (the low eight bits of U+20AC) still reads back
// as it was stored.
TEST(PasswordCipher, RefusesCharactersOutsideLatin1) {
    const TPasswordCipher cipher;
    const std::pair<std::string, bool> cases[] = {
        {"db2inst1", true},
        {"\xC3\xA9t\xC3\xA9 \xC3\xBF", true},             // U+00E9, U+00FF
        {"x\xE2\x82\xAC", false},                           // U+20AC
        {"\xD0\x96", false},                                 // U+0416
        {"a\xF0\x9F\x94\x91", false},                        // U+1F511, two UTF-16 units
        {"", true},
    };
    for (const auto& [password, storable] : cases) {
        EXPECT_EQ(CanStorePassword(password), storable) << password;
        if (storable) continue;
        try {
            cipher.Encrypt(password);
            ADD_FAILURE() << password;
        } catch (const TError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "The password cannot be stored: it holds a character outside Latin-1 (U+0000 to U+00FF), and "
                      "a stored password keeps only those.");
        }
    }
    EXPECT_EQ(cipher.Decrypt("0c08c4597175e4e7"), "x\xC2\xAC");
}

TEST(PasswordCipher, DecryptionReadsHexLeniently) {
    const TPasswordCipher cipher;
    EXPECT_EQ(cipher.Decrypt("98781A7A909EEDC4"), "db2inst1");
    EXPECT_EQ(cipher.Decrypt("98781a7a909eedc4f"), "db2inst1") << "odd last digit ignored";
    EXPECT_EQ(cipher.Decrypt("98781a7a909eedc4g"), "db2inst1") << "odd last digit not even checked";
    EXPECT_EQ(cipher.Decrypt("98781a7a909eedc4dec2"), "db2inst1") << "short last block ignored";
    EXPECT_EQ(cipher.Decrypt("98781a"), "");
}

TEST(PasswordCipher, Errors) {
    const TPasswordCipher cipher;
    for (const char* bad : {"98781a7a909eedcg", "zz", "98 81a7a909eedc4", "-1"}) {
        try {
            cipher.Decrypt(bad);
            ADD_FAILURE() << bad;
        } catch (const TError& e) {
            EXPECT_STREQ(e.what(), "Error: not a Hex String") << bad;
        }
    }
    for (const std::string& bad : {std::string("abc\0", 4), std::string("\0", 1)}) {
        try {
            cipher.Encrypt(bad);
            ADD_FAILURE() << "no error";
        } catch (const TError& e) {
            EXPECT_STREQ(e.what(), "Error: the last char is NULL char.");
        }
    }
}

TEST(PasswordCipher, PassphraseComesFromConfigIni) {
    namespace fs = std::filesystem;
    const std::string config = ConfigIniPath();
    fs::remove(config);
    EXPECT_EQ(ConfiguredPasswordKey(), "80697");
    EXPECT_EQ(EncryptPassword("db2inst1"), "98781a7a909eedc4");

    fs::create_directories(fs::path(config).parent_path());
    test::WriteWholeFile(config, "[DBRead]\nReadBuffer=50\n[Security]\nPasswordKey=12345\n");
    EXPECT_EQ(ConfiguredPasswordKey(), "12345");
    EXPECT_EQ(EncryptPassword("db2inst1"), "a4c5dee44ee24c0e");
    EXPECT_EQ(DecryptPassword("a4c5dee44ee24c0e"), "db2inst1");

    test::WriteWholeFile(config, "[Security]\nPasswordKey=\n");
    EXPECT_EQ(ConfiguredPasswordKey(), "80697") << "an empty value keeps the default";
    fs::remove(config);
}

}  // namespace
}  // namespace tessaport
