#pragma once

#include <memory>
#include <string>

#include "db/ssh/known_hosts.h"

namespace tessaport {

// An SSH tunnel to the database: it logs on to an SSH server and forwards a
// local port on 127.0.0.1 to the database port on that server. Every
// connection accepted on the local port is carried by its own thread over its
// own SSH session (libssh sessions are not shared between threads), through a
// "direct-tcpip" channel to the destination host and port.
//
// The forward listens on 127.0.0.1 only, never on all interfaces, so the
// database is not exposed to the network through this machine.
class TSSHConnection {
public:
    static constexpr int kDefaultLocalPort = 4217;
    static constexpr int kDefaultPort = 22;
    static constexpr int kTimeoutSeconds = 15;
    static constexpr const char* kPasswordAuthentication = "Password";

    TSSHConnection();
    // Closes the tunnel.
    ~TSSHConnection();
    TSSHConnection(const TSSHConnection&) = delete;
    TSSHConnection& operator=(const TSSHConnection&) = delete;

    const std::string& Host() const { return host_; }
    void SetHost(const std::string& host) { host_ = host; }
    int Port() const { return port_; }
    void SetPort(int port) { port_ = port; }
    const std::string& User() const { return user_; }
    void SetUser(const std::string& user) { user_ = user; }
    const std::string& Password() const { return password_; }
    void SetPassword(const std::string& password) { password_ = password; }
    // "Password" (the default) for password authentication; anything else
    // means public-key authentication with the user's default keys and the
    // ssh-agent (the password then serves as the key passphrase).
    const std::string& AuthenticationKind() const { return authenticationKind_; }
    void SetAuthenticationKind(const std::string& kind) { authenticationKind_ = kind; }

    // The local port of the last tunnel opened; the next opening searches a
    // free port from here upwards.
    int LocalPort() const { return localPort_; }
    void SetLocalPort(int port) { localPort_ = port; }
    int DestinationPort() const { return destinationPort_; }
    void SetDestinationPort(int port) { destinationPort_ = port; }
    // The host the server connects the tunnel to; empty (the default) means
    // the SSH host itself, where the database runs.
    const std::string& DestinationHost() const { return destinationHost_; }
    void SetDestinationHost(const std::string& host) { destinationHost_ = host; }

    // Asked about a server key the known-host store does not hold; without it
    // such a key is refused.
    void SetServerKeyPrompt(ssh::TServerKeyPrompt prompt) { serverKeyPrompt_ = std::move(prompt); }

    // Closes any open tunnel, connects and authenticates to the SSH server
    // (checking its key), finds a free local port from LocalPort() upwards and
    // starts forwarding it. Raises TError on failure, with nothing left open.
    void OpenTunnel();
    // Stops listening, ends every forwarded connection and its thread, and
    // disconnects. Harmless when nothing is open.
    void CloseTunnel();
    bool IsOpen() const;

    // The last failure of a forwarded connection (its threads have no caller
    // to raise to); empty when none failed.
    std::string LastForwardError() const;

    class TTunnel;

private:
    std::string host_;
    int port_ = kDefaultPort;
    std::string user_;
    std::string password_;
    std::string authenticationKind_ = kPasswordAuthentication;
    int localPort_ = kDefaultLocalPort;
    int destinationPort_ = 0;
    std::string destinationHost_;
    ssh::TServerKeyPrompt serverKeyPrompt_;
    std::unique_ptr<TTunnel> tunnel_;
    std::string lastForwardError_;
};

}  // namespace tessaport
