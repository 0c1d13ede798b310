/*
 * Checks an SSH server's public key against the application's own known-hosts file through libssh,
 * and derives the key's wire blob, MD5 fingerprint and bit length. VerifyServerKey is the entry
 * point: it reads the session's server key, lets libssh compare it with the store, refuses a
 * changed key, puts an unknown one to the prompt and writes an accepted one back, then returns the
 * blob. The blob comes from libssh's base64 export, decoded locally. RSA and DSA bit lengths are
 * read from that blob by walking its length-prefixed fields; curve keys get fixed sizes.
 */
#include "db/ssh/known_hosts.h"

#include <cstdint>
#include <string_view>

#include "log/log.h"
#include "db/ssh/ssh_handles.h"
#include "platform/error.h"

namespace tessaport::ssh {

namespace {

// Reads the SSH wire fields of a public key blob: uint32 length + bytes.
class TBlobReader {
public:
    explicit TBlobReader(const std::string& blob) : blob_(blob) {}

    // The next field, or false when the blob ends early.
    bool Next(std::string& field) {
        // The subtraction cannot wrap, because pos_ only advances after a size check; fewer than
        // four bytes left means there is no length prefix.
        if (blob_.size() - pos_ < 4) {
            return false;
        }
        uint32_t length = 0;
        // Big-endian: the prefix bytes 00 00 01 01 give a length of 257.
        for (int i = 0; i < 4; ++i) {
            length = (length << 8) | static_cast<unsigned char>(blob_[pos_ + static_cast<size_t>(i)]);
        }
        pos_ += 4;
        // A length that runs past the end, such as a huge value in a truncated blob, fails here
        // before substr is reached.
        if (blob_.size() - pos_ < length) {
            return false;
        }
        field = blob_.substr(pos_, length);
        pos_ += length;
        return true;
    }

private:
    // Held by reference, so the blob must outlive the reader, as the local string in KeyBits does.
    const std::string& blob_;
    size_t pos_ = 0;
};

// The bit length of a big-endian unsigned integer (an SSH mpint).
int IntegerBits(const std::string& value) {
    // Leading zero bytes do not count, such as the sign byte an mpint carries when its top bit is
    // set.
    size_t first = 0;
    while (first < value.size() && value[first] == '\0') {
        ++first;
    }
    // An empty or all-zero integer has 0 bits.
    if (first == value.size()) {
        return 0;
    }
    // Example: the bytes 00 80 01 skip one zero and leave two bytes. (2 - 1) * 8 = 8 bits come
    // from the lower byte, and shifting 0x80 down to zero adds 8 more, for 16.
    int bits = static_cast<int>((value.size() - first - 1) * 8);
    for (auto top = static_cast<unsigned char>(value[first]); top != 0; top >>= 1) {
        ++bits;
    }
    return bits;
}

// Decodes standard base64; characters outside the alphabet end the data.
std::string DecodeBase64(const std::string& text) {
    // The '=' padding is outside the alphabet, so it stops the loop, and any leftover bits short
    // of a byte are dropped. For example, four characters carry 24 bits and give three bytes,
    // while "QQ" carries 12 bits, gives one byte and discards 4.
    static constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string result;
    uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        const size_t value = kAlphabet.find(c);
        if (value == std::string_view::npos) {
            break;
        }
        bits = (bits << 6) | static_cast<uint32_t>(value);
        count += 6;
        // Fewer than 8 bits stay pending after each output, so the mask picks exactly the
        // completed byte; the older bits shifted out of the 32-bit value are already emitted.
        if (count >= 8) {
            count -= 8;
            result.push_back(static_cast<char>((bits >> count) & 0xFFU));
        }
    }
    return result;
}

std::string SessionError(ssh_session session) {
    return ssh_get_error(session);
}

}  // namespace

std::string KnownHostsFile() {
    // The file name is appended directly; no separator is added here.
    return GetAppDataFolder("Tessaport") + "known_hosts";
}

std::string KnownHostName(const std::string& host, int port) {
    // Port 22 gives the bare host; port 2222 on host h gives "[h]:2222", as OpenSSH writes it.
    if (port == 22) {
        return host;
    }
    return "[" + host + "]:" + std::to_string(port);
}

std::string KeyFingerprintMd5(ssh_key key) {
    unsigned char* hash = nullptr;
    size_t length = 0;
    if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_MD5, &hash, &length) != 0) {
        throw TError("Can not compute the fingerprint of the SSH server key.");
    }
    char* hex = ssh_get_hexa(hash, length);
    // The hash buffer is released before the hex result is checked, so both paths free it.
    ssh_clean_pubkey_hash(&hash);
    if (hex == nullptr) {
        throw TError("Can not compute the fingerprint of the SSH server key.");
    }
    std::string result(hex);
    ssh_string_free_char(hex);
    return result;
}

std::string KeyBlob(ssh_key key) {
    char* raw = nullptr;
    // The export yields the base64 text of the wire encoding, which is decoded back to raw bytes
    // here.
    if (ssh_pki_export_pubkey_base64(key, &raw) != SSH_OK || raw == nullptr) {
        throw TError("Can not read the SSH server key.");
    }
    const std::string base64(raw);
    ssh_string_free_char(raw);
    return DecodeBase64(base64);
}

int KeyBits(ssh_key key) {
    // Curve keys have their size fixed by the curve, so only RSA and DSA need their blob parsed.
    switch (ssh_key_type(key)) {
        case SSH_KEYTYPE_ED25519:
        case SSH_KEYTYPE_ED25519_CERT01:
        case SSH_KEYTYPE_SK_ED25519:
        case SSH_KEYTYPE_SK_ED25519_CERT01:
        case SSH_KEYTYPE_ECDSA_P256:
        case SSH_KEYTYPE_ECDSA_P256_CERT01:
        case SSH_KEYTYPE_SK_ECDSA:
        case SSH_KEYTYPE_SK_ECDSA_CERT01:
            return 256;
        case SSH_KEYTYPE_ECDSA_P384:
        case SSH_KEYTYPE_ECDSA_P384_CERT01:
            return 384;
        case SSH_KEYTYPE_ECDSA_P521:
        case SSH_KEYTYPE_ECDSA_P521_CERT01:
            return 521;
        case SSH_KEYTYPE_RSA:
        case SSH_KEYTYPE_DSS: {
            // "ssh-rsa", e, n  /  "ssh-dss", p, q, g, y: the modulus is the
            // second integer for RSA and the first for DSA.
            const std::string blob = KeyBlob(key);
            TBlobReader reader(blob);
            std::string field;
            // The first read takes the type name and the second takes e for RSA or p for DSA. A
            // truncated blob gives 0 instead of raising.
            if (!reader.Next(field) || !reader.Next(field)) {
                return 0;
            }
            // For RSA a third read moves on to n, the modulus. For DSA, p from the second read is
            // kept.
            if (ssh_key_type(key) == SSH_KEYTYPE_RSA && !reader.Next(field)) {
                return 0;
            }
            return IntegerBits(field);
        }
        default:
            // Any other key type reports 0 bits, which the question then shows.
            return 0;
    }
}

std::string ServerKeyQuestion(const std::string& fingerprint, int bits) {
    return "The authenticity of server can not be verified.\r\n"
           "Fingerprint for the key received from server: " +
           fingerprint + ".\r\nKey length: " + std::to_string(bits) +
           " bits.\r\nAre you sure you want to continue connecting?";
}

std::string VerifyServerKey(ssh_session session, const std::string& host, int port,
                            const TServerKeyPrompt& prompt) {
    ssh_key raw = nullptr;
    if (ssh_get_server_publickey(session, &raw) != SSH_OK || raw == nullptr) {
        throw TError("Can not read the SSH server key: " + SessionError(session));
    }
    // The owning pointer frees the key on every exit, including each throw below.
    const TKeyPtr key(raw);
    const std::string name = KnownHostName(host, port);
    const std::string store = KnownHostsFile();

    // libssh compares the key with the file set by the session's known-hosts option, which the
    // connection code points at KnownHostsFile.
    switch (ssh_session_is_known_server(session)) {
        case SSH_KNOWN_HOSTS_OK:
            return KeyBlob(key.get());
        case SSH_KNOWN_HOSTS_CHANGED:
        // OTHER means a key of another type is stored for the host, and it is refused like a
        // changed key.
        case SSH_KNOWN_HOSTS_OTHER:
            throw TError("The key of SSH server " + name +
                         " differs from the key stored for it in \"" + store +
                         "\"; the connection is refused. If the server's key was changed on "
                         "purpose, remove the server's lines from that file and connect again.");
        case SSH_KNOWN_HOSTS_NOT_FOUND:
        case SSH_KNOWN_HOSTS_UNKNOWN:
            // NOT_FOUND (no store file yet) and UNKNOWN (host not in the store) both go on to ask.
            break;
        case SSH_KNOWN_HOSTS_ERROR:
        default:
            throw TError("Can not check the key of SSH server " + name + ": " +
                         SessionError(session));
    }

    // The fingerprint is computed before the prompt check, because both the refusal message and
    // the question show it.
    const std::string fingerprint = KeyFingerprintMd5(key.get());
    if (!prompt) {
        throw TError("The key of SSH server " + name + " (MD5 fingerprint " + fingerprint +
                     ") is not in the known-host store \"" + store +
                     "\"; the connection is refused. To accept the key, connect once from "
                     "the window and confirm it, or append it to the store in OpenSSH "
                     "known_hosts format, e.g.: ssh-keyscan -p " + std::to_string(port) + " " +
                     host + " >> \"" + store + "\" (compare the fingerprint first).");
    }
    if (!prompt(ServerKeyQuestion(fingerprint, KeyBits(key.get())))) {
        throw TError("The key of SSH server " + name + " was not accepted.");
    }
    // This writes the session's current server key to the store, creating the entry that later
    // checks return as OK.
    if (ssh_session_update_known_hosts(session) != SSH_OK) {
        throw TError("Can not store the key of SSH server " + name + " in \"" + store +
                     "\": " + SessionError(session));
    }
    // The returned blob is what each forwarded session's key is later compared against, byte for
    // byte.
    return KeyBlob(key.get());
}

}  // namespace tessaport::ssh
