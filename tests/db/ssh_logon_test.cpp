// The SSH logon against a private sshd: the server-key check with its
// known-host store, password and public-key authentication.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "db/ssh/known_hosts.h"
#include "db/ssh/ssh_connection.h"
#include "db/ssh/ssh_handles.h"
#include "platform/error.h"
#include "support/sshd_server.h"
#include "support/temp_dir.h"

namespace tessaport {
namespace {

using test::TSshdServer;

// Runs a shell command through popen and gathers all it prints on standard output, or returns an
// empty string when the pipe cannot be opened. The unique_ptr with TPipeCloser calls pclose on
// each return path, so the command is waited for and the pipe is released even on the early
// return.
std::string CommandOutput(const std::string& command) {
    std::string output;
    struct TPipeCloser {
        void operator()(FILE* f) const { pclose(f); }
    };
    std::unique_ptr<FILE, TPipeCloser> pipe(popen(command.c_str(), "r"));
    if (!pipe) {
        return output;
    }
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe.get()) != nullptr) {
        output += buffer;
    }
    return output;
}

// The MD5 fingerprint of a public key file as ssh-keygen prints it, without
// the "MD5:" label.
std::string SshKeygenMd5(const std::string& publicKeyFile) {
    // "256 MD5:aa:bb:... comment (ED25519)"
    const std::string line = CommandOutput("ssh-keygen -l -E md5 -f '" + publicKeyFile + "'");
    // For a line such as "256 MD5:aa:bb comment (ED25519)", start is at "MD5:" and the text taken
    // runs from four characters past it up to the next blank, giving "aa:bb".
    const size_t start = line.find("MD5:");
    if (start == std::string::npos) {
        // The returned text carries ssh-keygen's whole output, so a failed comparison shows what
        // it printed instead.
        return "<no fingerprint: " + line + ">";
    }
    return line.substr(start + 4, line.find(' ', start) - start - 4);
}

// The known-host store's contents, or empty when there is no such file; the error_code overload
// keeps exists from throwing, so a filesystem error also reads as an empty store.
std::string ReadStore() {
    std::error_code error;
    if (!std::filesystem::exists(ssh::KnownHostsFile(), error)) {
        return {};
    }
    return test::ReadWholeFile(ssh::KnownHostsFile());
}

class SshLogonTest : public testing::Test {
protected:
    // Every test starts with the shared sshd and no known-host file, so a key accepted in one test
    // is unknown to the next.
    void SetUp() override {
        server_ = &TSshdServer::Shared();
        std::filesystem::remove(ssh::KnownHostsFile());
    }

    // The destination is the sshd's own port; these tests look only at the logon, not at what the
    // tunnel forwards.
    void Configure(TSSHConnection& tunnel) const {
        tunnel.SetHost(server_->Host());
        tunnel.SetPort(server_->Port());
        tunnel.SetUser(server_->User());
        tunnel.SetPassword(server_->Password());
        tunnel.SetDestinationPort(server_->Port());
    }

    // The store line the server's current key is kept under.
    std::string StoreEntry() const {
        // Everything from the last blank on is dropped, so a key text "type base64 comment"
        // becomes "type base64", prefixed with the bracketed address and port.
        const std::string key = server_->HostPublicKey();
        return "[127.0.0.1]:" + std::to_string(server_->Port()) + " " +
               key.substr(0, key.rfind(' '));
    }

    TSshdServer* server_ = nullptr;
};

TEST_F(SshLogonTest, UnknownKeyIsAskedStoredAndThenKnown) {
    int asked = 0;
    std::string question;
    {
        TSSHConnection tunnel;
        Configure(tunnel);
        // The prompt records how often it is called and what it was shown, and accepts the key.
        tunnel.SetServerKeyPrompt([&](const std::string& text) {
            ++asked;
            question = text;
            return true;
        });
        tunnel.OpenTunnel();
        EXPECT_TRUE(tunnel.IsOpen());
    }
    EXPECT_EQ(1, asked);
    EXPECT_EQ("The authenticity of server can not be verified.\r\n"
              "Fingerprint for the key received from server: " +
                  SshKeygenMd5(server_->HostKeyPath() + ".pub") +
                  ".\r\n"
                  "Key length: 256 bits.\r\n"
                  "Are you sure you want to continue connecting?",
              question);
    // Accepting the key must have written the server's entry into the store.
    EXPECT_NE(std::string::npos, ReadStore().find(StoreEntry())) << ReadStore();

    // Known now: no question, with or without someone to ask.
    TSSHConnection again;
    Configure(again);
    again.SetServerKeyPrompt([&](const std::string&) {
        ++asked;
        return true;
    });
    again.OpenTunnel();
    // Still one: the stored key matched, so the second connection never called its prompt.
    EXPECT_EQ(1, asked);
    TSSHConnection silent;
    Configure(silent);
    // With no prompt set, a known key is enough to open.
    silent.OpenTunnel();
    EXPECT_TRUE(silent.IsOpen());
}

TEST_F(SshLogonTest, DeclinedKeyIsRefusedAndNotStored) {
    TSSHConnection tunnel;
    Configure(tunnel);
    tunnel.SetServerKeyPrompt([](const std::string&) { return false; });
    EXPECT_THROW(tunnel.OpenTunnel(), TError);
    EXPECT_FALSE(tunnel.IsOpen());
    // With the store emptied in SetUp, declining must leave no text of the server's key in it.
    EXPECT_EQ(std::string::npos, ReadStore().find(server_->HostPublicKey().substr(0, 40)));
}

TEST_F(SshLogonTest, WithoutPromptUnknownKeyIsRefusedWithAWayToAcceptIt) {
    TSSHConnection tunnel;
    Configure(tunnel);
    std::string message;
    try {
        tunnel.OpenTunnel();
    } catch (const TError& e) {
        message = e.what();
    }
    EXPECT_FALSE(tunnel.IsOpen());
    const std::string keyscan = "ssh-keyscan -p " + std::to_string(server_->Port()) + " 127.0.0.1";
    // The refusal must name the exact ssh-keyscan command for this port and the store's path, and
    // the store must stay empty.
    EXPECT_NE(std::string::npos, message.find(keyscan)) << message;
    EXPECT_NE(std::string::npos, message.find(ssh::KnownHostsFile())) << message;
    EXPECT_EQ("", ReadStore());

    // Doing what the message says makes the key known.
    ASSERT_EQ(0, test::RunCommand(keyscan + " 2>/dev/null >> '" + ssh::KnownHostsFile() + "'"));
    tunnel.OpenTunnel();
    EXPECT_TRUE(tunnel.IsOpen());
}

TEST_F(SshLogonTest, ChangedHostKeyIsRefusedWithoutAsking) {
    {
        TSSHConnection tunnel;
        Configure(tunnel);
        tunnel.SetServerKeyPrompt([](const std::string&) { return true; });
        tunnel.OpenTunnel();
    }
    const std::string stored = ReadStore();
    ASSERT_NE(std::string::npos, stored.find(StoreEntry()));

    // The store still holds the old key, so the new one is a mismatch, not an unknown key.
    server_->RestartWithNewHostKey();
    int asked = 0;
    TSSHConnection tunnel;
    Configure(tunnel);
    tunnel.SetServerKeyPrompt([&](const std::string&) {
        ++asked;
        return true;
    });
    std::string message;
    try {
        tunnel.OpenTunnel();
    } catch (const TError& e) {
        message = e.what();
    }
    // A changed key never reaches the prompt, and the store is left byte for byte as it was.
    EXPECT_EQ(0, asked);
    EXPECT_FALSE(tunnel.IsOpen());
    EXPECT_NE(std::string::npos, message.find("differs from the key stored")) << message;
    EXPECT_EQ(stored, ReadStore());
}

TEST_F(SshLogonTest, WrongPasswordFailsWithTheServersAnswer) {
    TSSHConnection tunnel;
    Configure(tunnel);
    tunnel.SetServerKeyPrompt([](const std::string&) { return true; });
    tunnel.SetPassword("not-the-password");
    std::string message;
    try {
        tunnel.OpenTunnel();
    } catch (const TError& e) {
        message = e.what();
    }
    EXPECT_FALSE(tunnel.IsOpen());
    EXPECT_NE(std::string::npos,
              message.find("SSH authentication of user \"" + server_->User() + "\"")) << message;
    EXPECT_NE(std::string::npos, message.find("Access denied")) << message;
    // The error names the user and the server's answer but never the password tried.
    EXPECT_EQ(std::string::npos, message.find("not-the-password")) << message;
}

TEST_F(SshLogonTest, PublicKeyAuthenticationUsesTheUsersDefaultKey) {
    const char* home = std::getenv("HOME");
    ASSERT_NE(nullptr, home);
    const std::filesystem::path sshDir = std::filesystem::path(home) / ".ssh";
    std::filesystem::create_directories(sshDir);
    const std::string keyFile = (sshDir / "id_ed25519").string();
    // Any earlier default key in HOME is removed, so the first open has no key to offer.
    std::filesystem::remove(keyFile);
    std::filesystem::remove(keyFile + ".pub");

    TSSHConnection tunnel;
    Configure(tunnel);
    tunnel.SetServerKeyPrompt([](const std::string&) { return true; });
    tunnel.SetAuthenticationKind("PublicKey");
    // An empty password leaves the public key as the only way in.
    tunnel.SetPassword("");
    // No key yet: refused, although the password would have worked.
    EXPECT_THROW(tunnel.OpenTunnel(), TError);

    ASSERT_EQ(0, test::RunCommand("ssh-keygen -q -t ed25519 -N '' -C tunnel-user -f '" + keyFile + "'"));
    std::string publicKey = test::ReadWholeFile(keyFile + ".pub");
    // Only the first line of the .pub file is authorized, without its trailing newline.
    server_->AuthorizeKey(publicKey.substr(0, publicKey.find('\n')));
    tunnel.OpenTunnel();
    EXPECT_TRUE(tunnel.IsOpen());
    tunnel.CloseTunnel();
    // The generated key pair is deleted again so it does not stay in HOME for later tests.
    std::filesystem::remove(keyFile);
    std::filesystem::remove(keyFile + ".pub");
}

TEST(SshKeyTest, RsaKeyLengthAndFingerprintMatchSshKeygen) {
    test::TTempDir dir("sshkey");
    const std::string keyFile = dir.File("rsa");
    ASSERT_EQ(0, test::RunCommand("ssh-keygen -q -t rsa -b 2048 -N '' -f '" + keyFile + "'"));
    ssh_key raw = nullptr;
    ASSERT_EQ(SSH_OK, ssh_pki_import_pubkey_file((keyFile + ".pub").c_str(), &raw));
    // TKeyPtr takes over the imported key, which is released when the test ends.
    const ssh::TKeyPtr key(raw);
    EXPECT_EQ(2048, ssh::KeyBits(key.get()));
    EXPECT_EQ(SshKeygenMd5(keyFile + ".pub"), ssh::KeyFingerprintMd5(key.get()));
}

}  // namespace
}  // namespace tessaport
