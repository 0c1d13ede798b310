#pragma once

// The server-key check of the SSH tunnel. Accepted server keys are kept in
// one file in the application-data folder, in the format of OpenSSH's
// known_hosts (one "host key-type base64-key" line per key; the host is
// "[host]:port" when the port is not 22), so lines from `ssh-keyscan` can be
// appended to it by hand.

#include <libssh/libssh.h>

#include <functional>
#include <string>

namespace tessaport::ssh {

// Asked when the server offers a key the store does not know; receives the
// question for the user and returns whether the key is accepted.
using TServerKeyPrompt = std::function<bool(const std::string& question)>;

// The store file: GetAppDataFolder("Tessaport") + "known_hosts".
std::string KnownHostsFile();

// The name a host's keys are stored under: the host, or "[host]:port" when the
// port is not 22.
std::string KnownHostName(const std::string& host, int port);

// The MD5 fingerprint of the key as hexadecimal bytes joined by ":".
std::string KeyFingerprintMd5(ssh_key key);

// The key length in bits (RSA and DSA modulus size, curve size otherwise);
// 0 when unknown.
int KeyBits(ssh_key key);

// The public key in the SSH wire encoding, for exact comparison of keys.
std::string KeyBlob(ssh_key key);

// The question put to the user about an unknown server key.
std::string ServerKeyQuestion(const std::string& fingerprint, int bits);

// Checks the key the connected session's server offered against the store:
// a stored key that matches is accepted; a stored key that differs is refused
// without asking; an unknown key is put to the prompt and, when accepted,
// stored. Without a prompt an unknown key is refused with a message that says
// how to accept it. Refusal raises TError. Returns the accepted key's blob.
std::string VerifyServerKey(ssh_session session, const std::string& host, int port,
                            const TServerKeyPrompt& prompt);

}  // namespace tessaport::ssh
