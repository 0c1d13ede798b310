#pragma once

// A private OpenSSH server for tests: its own configuration, host key and
// log in a temporary folder, listening on 127.0.0.1 only on a free port, with
// password (and public-key) logon for one test user and TCP forwarding
// allowed. The tests run as root; the user is created (or its password reset)
// on Start. Start raises std::runtime_error, with sshd's own output, when the
// server does not come up: a test that needs it then fails, never skips.

#include <memory>
#include <string>
#include <sys/types.h>

#include "support/temp_dir.h"

namespace tessaport::test {

class TSshdServer {
public:
    static constexpr const char* kDefaultUser = "tessaport_ssh";
    static constexpr const char* kDefaultPassword = "Tunnel-Pass-4217";

    explicit TSshdServer(std::string user = kDefaultUser, std::string password = kDefaultPassword);
    // Stops the server.
    ~TSshdServer();
    TSshdServer(const TSshdServer&) = delete;
    TSshdServer& operator=(const TSshdServer&) = delete;

    // Starts sshd (generating the host key on first start) and waits until it
    // greets on its port. The port is kept across Stop/Start. Call it from
    // the main thread: sshd is told to end when the starting thread ends, so
    // that a crashed test program leaves no server behind.
    void Start();
    // Stops sshd and its connection processes; harmless when stopped.
    void Stop();
    bool IsRunning() const { return pid_ > 0; }
    // Replaces the host key with a newly generated one and restarts on the
    // same port, as a server whose key changed.
    void RestartWithNewHostKey();
    // Lets the test user log on with this public key ("type base64 comment").
    void AuthorizeKey(const std::string& publicKeyLine);

    const std::string& Host() const { return host_; }
    int Port() const { return port_; }
    const std::string& User() const { return user_; }
    const std::string& Password() const { return password_; }
    // The private host key file; the public key is this path + ".pub".
    std::string HostKeyPath() const;
    // The public host key line ("ssh-ed25519 AAAA... comment").
    std::string HostPublicKey() const;
    // What sshd wrote to standard error so far.
    std::string Log() const;

    // One server per test program, started on first use and stopped when the
    // program ends.
    static TSshdServer& Shared();

private:
    void EnsureUser() const;
    void GenerateHostKey() const;
    void WriteConfig() const;
    void WaitUntilReady();

    std::string user_;
    std::string password_;
    std::string host_ = "127.0.0.1";
    int port_ = 0;
    TTempDir dir_{"sshd"};
    pid_t pid_ = -1;
};

// A port on 127.0.0.1 that is free right now.
int FindFreeLoopbackPort();

// Runs a shell command; returns its exit status (-1 when it did not run).
int RunCommand(const std::string& command);

}  // namespace tessaport::test
