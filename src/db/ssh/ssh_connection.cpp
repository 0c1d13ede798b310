/*
 * Runs a local TCP forward through SSH. OpenTunnel connects one session, verifies the server key
 * against the store, authenticates, binds a free loopback port and hands all of these to a
 * TTunnel. The tunnel's accepting thread waits on the listener and an eventfd stop signal, and
 * starts one worker thread per client. Each worker opens its own session, requires the server key
 * blob accepted at opening, authenticates again, opens a forward channel and pumps bytes until a
 * side ends. Worker errors are kept as the last error, which CloseTunnel saves before the tunnel
 * is destroyed and its threads joined.
 */
#include "db/ssh/ssh_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <list>
#include <mutex>
#include <thread>
#include <utility>

#include "db/ssh/port_probe.h"
#include "db/ssh/ssh_handles.h"
#include "platform/error.h"

namespace tessaport {

namespace {

using ssh::TChannelPtr;
using ssh::TFd;
using ssh::TKeyPtr;
using ssh::TSessionPtr;

// Everything a session of the tunnel needs, fixed when the tunnel opens.
struct TSessionSettings {
    std::string host;
    int port = TSSHConnection::kDefaultPort;
    std::string user;
    std::string password;
    // When false, public-key logon is used, and a non-empty password serves as the key passphrase.
    bool passwordAuthentication = true;
    std::string knownHostsFile;
    // The host the SSH server connects to; OpenTunnel fills in the SSH host when none is set.
    std::string destinationHost;
    int destinationPort = 0;
};

std::string Endpoint(const std::string& host, int port) {
    return host + ":" + std::to_string(port);
}

// The pointer goes to libssh unchanged, so T must match what the option reads: char strings,
// unsigned int for the port, long for the timeout.
template <typename T>
void SetOption(ssh_session session, ssh_options_e option, const T* value, const char* what) {
    if (ssh_options_set(session, option, value) < 0) {
        throw TError(std::string("Can not set the SSH option ") + what + ": " +
                     ssh_get_error(session));
    }
}

// A new session connected to the server (not yet checked or authenticated).
TSessionPtr ConnectSession(const TSessionSettings& settings) {
    TSessionPtr session(ssh_new());
    if (!session) {
        throw TError("Can not create an SSH session.");
    }
    ssh_session s = session.get();
    // The port and timeout are converted to the exact types libssh reads through the pointer.
    const auto port = static_cast<unsigned int>(settings.port);
    const long timeout = TSSHConnection::kTimeoutSeconds;
    // The user's ~/.ssh/config must not redirect the tunnel elsewhere, and only
    // the tunnel's own store decides which server keys are known.
    const bool processConfig = false;
    SetOption(s, SSH_OPTIONS_PROCESS_CONFIG, &processConfig, "ProcessConfig");
    SetOption(s, SSH_OPTIONS_HOST, settings.host.c_str(), "Host");
    SetOption(s, SSH_OPTIONS_PORT, &port, "Port");
    if (!settings.user.empty()) {
        SetOption(s, SSH_OPTIONS_USER, settings.user.c_str(), "User");
    }
    SetOption(s, SSH_OPTIONS_TIMEOUT, &timeout, "Timeout");
    // The user's keys for public-key logon: ~/.ssh of the HOME the rest of
    // the system uses (libssh would take the password database's home).
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        const std::string sshDir = std::string(home) + "/.ssh";
        SetOption(s, SSH_OPTIONS_SSH_DIR, sshDir.c_str(), "SshDir");
    }
    // This is the file that VerifyServerKey's check and update use through this session.
    SetOption(s, SSH_OPTIONS_KNOWNHOSTS, settings.knownHostsFile.c_str(), "KnownHosts");
    SetOption(s, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, "/dev/null", "GlobalKnownHosts");
    // The connect honours the timeout set above, and its failure names the endpoint and carries
    // libssh's message.
    if (ssh_connect(s) != SSH_OK) {
        throw TError("Can not connect to SSH server " + Endpoint(settings.host, settings.port) +
                     ": " + ssh_get_error(s));
    }
    // Callers check the server key before calling Authenticate, so credentials go only to a server
    // whose key was accepted.
    return session;
}

// Answers a keyboard-interactive exchange with the password, for servers
// that offer only that method for passwords.
int AuthenticateInteractive(ssh_session session, const std::string& password) {
    // SSH_AUTH_INFO means the server has sent prompts to answer; each further call submits the
    // answers and may bring more.
    int rc = ssh_userauth_kbdint(session, nullptr, nullptr);
    // The exchange is capped at 8 rounds. A server still asking after that leaves SSH_AUTH_INFO,
    // which Authenticate treats as failure.
    for (int round = 0; rc == SSH_AUTH_INFO && round < 8; ++round) {
        const int prompts = ssh_userauth_kbdint_getnprompts(session);
        for (int i = 0; i < prompts; ++i) {
            char echo = 0;
            ssh_userauth_kbdint_getprompt(session, static_cast<unsigned int>(i), &echo);
            // Echoed prompts, such as a name request, get an empty answer; hidden ones get the
            // password.
            ssh_userauth_kbdint_setanswer(session, static_cast<unsigned int>(i),
                                          echo != 0 ? "" : password.c_str());
        }
        rc = ssh_userauth_kbdint(session, nullptr, nullptr);
    }
    return rc;
}

void Authenticate(ssh_session session, const TSessionSettings& settings) {
    int rc = SSH_AUTH_ERROR;
    if (settings.passwordAuthentication) {
        rc = ssh_userauth_password(session, nullptr, settings.password.c_str());
        // The keyboard-interactive method is tried only after a plain password is denied and the
        // server lists that method.
        if (rc == SSH_AUTH_DENIED &&
            (ssh_userauth_list(session, nullptr) & SSH_AUTH_METHOD_INTERACTIVE) != 0) {
            rc = AuthenticateInteractive(session, settings.password);
        }
    } else {
        // This tries the user's keys found by libssh, using the password as the passphrase when
        // one is given.
        rc = ssh_userauth_publickey_auto(
            session, nullptr, settings.password.empty() ? nullptr : settings.password.c_str());
    }
    // Any result other than full success, including partial success, raises.
    if (rc != SSH_AUTH_SUCCESS) {
        throw TError("SSH authentication of user \"" + settings.user + "\" at " +
                     Endpoint(settings.host, settings.port) + " failed: " +
                     ssh_get_error(session));
    }
}

// Used by worker sessions, whose key must equal the blob accepted when the tunnel opened.
std::string ServerKeyBlob(ssh_session session) {
    ssh_key raw = nullptr;
    if (ssh_get_server_publickey(session, &raw) != SSH_OK || raw == nullptr) {
        throw TError(std::string("Can not read the SSH server key: ") + ssh_get_error(session));
    }
    const TKeyPtr key(raw);
    return ssh::KeyBlob(key.get());
}

}  // namespace

// The running forward: the logged-on session, the listening socket and the
// threads. Destroying it stops and joins everything.
class TSSHConnection::TTunnel {
public:
    // Members initialise in declaration order, so everything the accepting thread reads exists
    // before the body starts it. A failed eventfd throws before any thread runs.
    TTunnel(TSessionSettings settings, TSessionPtr session, std::string keyBlob, TFd listener)
        : settings_(std::move(settings)),
          session_(std::move(session)),
          keyBlob_(std::move(keyBlob)),
          listener_(std::move(listener)),
          stop_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        if (!stop_.Valid()) {
            throw TError("Can not create the stop signal of the SSH tunnel.");
        }
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }

    ~TTunnel() {
        // Every thread polls the stop signal, which stays raised once written.
        const uint64_t one = 1;
        // The eventfd counter is never read back, so it stays readable and every later poll on it
        // sees POLLIN.
        [[maybe_unused]] const ssize_t written = ::write(stop_.Get(), &one, sizeof one);
        if (acceptor_.joinable()) {
            acceptor_.join();
        }
        // The listener is closed only after the acceptor has joined, so accept never runs on a
        // closed descriptor.
        listener_.Reset();
        // With the acceptor gone, nothing else changes the list. Each worker sees the stop signal
        // in its poll within about a second.
        for (TWorker& worker : workers_) {
            if (worker.thread.joinable()) {
                worker.thread.join();
            }
        }
        workers_.clear();
        // The opening session is only held; no thread uses it, and it is released last.
        session_.reset();
    }

    TTunnel(const TTunnel&) = delete;
    TTunnel& operator=(const TTunnel&) = delete;

    std::string LastError() const {
        const std::lock_guard<std::mutex> lock(errorMutex_);
        return lastError_;
    }

private:
    // std::list keeps each element's address fixed when others are erased, which the worker's
    // captured reference needs.
    struct TWorker {
        std::thread thread;
        // The thread sets this as its last step, so joining a finished worker does not block.
        std::atomic<bool> done{false};
    };

    // The upper bound on each worker poll, after which the loops re-check the channel or retry the
    // send.
    static constexpr int kIdlePollMilliseconds = 1000;
    static constexpr size_t kBufferSize = 32768;

    void SetError(const std::string& message) {
        const std::lock_guard<std::mutex> lock(errorMutex_);
        lastError_ = message;
    }

    // Joins the threads of forwarded connections that have ended. Only the
    // accepting thread touches the list while the tunnel runs.
    void ReapFinished() {
        // A worker that is still running is left in the list and checked again at the next accept.
        for (auto it = workers_.begin(); it != workers_.end();) {
            if (it->done.load()) {
                it->thread.join();
                it = workers_.erase(it);
            } else {
                ++it;
            }
        }
    }

    void AcceptLoop() {
        while (true) {
            // The poll descriptors are rebuilt on each pass. The stop signal is checked first and
            // wins over a pending client.
            std::array<pollfd, 2> fds{{{stop_.Get(), POLLIN, 0}, {listener_.Get(), POLLIN, 0}}};
            const int rc = ::poll(fds.data(), fds.size(), -1);
            // A poll interrupted by a signal is retried; any other poll failure ends accepting and
            // records the reason.
            if (rc < 0 && errno != EINTR) {
                SetError("The SSH tunnel stopped accepting connections.");
                return;
            }
            if ((fds[0].revents & POLLIN) != 0) {
                return;
            }
            // Other events on the listener, such as errors, just loop again.
            if ((fds[1].revents & POLLIN) == 0) {
                continue;
            }
            sockaddr_in peer{};
            socklen_t peerLength = sizeof peer;
            // The client socket is made non-blocking, which SendToClient and Pump rely on.
            TFd client(::accept4(listener_.Get(), reinterpret_cast<sockaddr*>(&peer), &peerLength,
                                 SOCK_CLOEXEC | SOCK_NONBLOCK));
            if (!client.Valid()) {
                if (errno != EAGAIN && errno != EINTR && errno != ECONNABORTED) {
                    // Out of descriptors or similar: do not spin.
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
                continue;
            }
            // Ended workers are joined before a new one is added, so the list grows only with live
            // connections.
            ReapFinished();
            TWorker& worker = workers_.emplace_back();
            // The client's port becomes the originator port that the channel open reports to the
            // server.
            const int clientPort = ntohs(peer.sin_port);
            worker.thread = std::thread(
                [this, &worker, clientPort, socket = std::move(client)]() mutable {
                    try {
                        Forward(std::move(socket), clientPort);
                    } catch (const std::exception& e) {
                        // Only the most recent error is kept; earlier ones are overwritten.
                        SetError(e.what());
                    }
                    // This is set on both the normal and the exception path, so the worker can
                    // always be reaped.
                    worker.done.store(true);
                });
        }
    }

    // One forwarded connection, on its own session so that no libssh object
    // is shared between threads.
    void Forward(TFd client, int clientPort) {
        // Each connection logs on afresh, with no prompt, and relies on the blob check below to
        // refuse a different key.
        TSessionPtr session = ConnectSession(settings_);
        if (ServerKeyBlob(session.get()) != keyBlob_) {
            throw TError("The key of SSH server " + Endpoint(settings_.host, settings_.port) +
                         " differs from the key accepted when the tunnel opened; the "
                         "connection is refused.");
        }
        Authenticate(session.get(), settings_);
        TChannelPtr channel(ssh_channel_new(session.get()));
        if (!channel) {
            throw TError(std::string("Can not create an SSH channel: ") +
                         ssh_get_error(session.get()));
        }
        if (ssh_channel_open_forward(channel.get(), settings_.destinationHost.c_str(),
                                     settings_.destinationPort, "127.0.0.1",
                                     clientPort) != SSH_OK) {
            throw TError("Can not open the SSH tunnel to " +
                         Endpoint(settings_.destinationHost, settings_.destinationPort) + ": " +
                         ssh_get_error(session.get()));
        }
        // On return, the channel is freed before the session, since it is declared later, and the
        // client descriptor closes with its TFd.
        Pump(client.Get(), session.get(), channel.get());
    }

    // Writes all bytes to the non-blocking client socket; false when the
    // client is gone or the tunnel stops.
    bool SendToClient(int client, const char* data, size_t size) const {
        while (size > 0) {
            // MSG_NOSIGNAL turns a write to a closed client into an error return instead of
            // SIGPIPE.
            const ssize_t sent = ::send(client, data, size, MSG_NOSIGNAL);
            if (sent > 0) {
                data += sent;
                size -= static_cast<size_t>(sent);
                continue;
            }
            // A would-block result, or a zero send, falls through to wait for POLLOUT; any other
            // error means the client is gone.
            if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                return false;
            }
            std::array<pollfd, 2> fds{{{stop_.Get(), POLLIN, 0}, {client, POLLOUT, 0}}};
            // When the poll times out, the loop simply retries the send; only the stop signal or a
            // poll failure gives up.
            if (::poll(fds.data(), fds.size(), kIdlePollMilliseconds) < 0 && errno != EINTR) {
                return false;
            }
            if ((fds[0].revents & POLLIN) != 0) {
                return false;
            }
        }
        return true;
    }

    // Copies bytes both ways until both sides have ended, either side fails or
    // the tunnel stops. Reads from the client only as much as the channel's
    // window takes, so a write to the channel never waits on the server while
    // the server waits on us.
    void Pump(int client, ssh_session session, ssh_channel channel) {
        const int sshFd = ssh_get_fd(session);
        std::array<char, kBufferSize> buffer{};
        bool clientEof = false;
        bool channelEof = false;
        while (true) {
            // Pending channel data is drained first, in reads of up to kBufferSize. The last
            // argument 0 selects the normal stream, not stderr.
            while (!channelEof) {
                const int n = ssh_channel_read_nonblocking(channel, buffer.data(),
                                                           static_cast<uint32_t>(buffer.size()), 0);
                if (n > 0) {
                    if (!SendToClient(client, buffer.data(), static_cast<size_t>(n))) {
                        return;
                    }
                    continue;
                }
                // The server's EOF half-closes the client's write side, so the client sees the end
                // but can still send.
                if (n == SSH_EOF || (n == 0 && ssh_channel_is_eof(channel) != 0)) {
                    channelEof = true;
                    ::shutdown(client, SHUT_WR);
                } else if (n < 0) {
                    throw TError(std::string("SSH tunnel read failed: ") + ssh_get_error(session));
                }
                // The loop leaves when nothing is buffered or once EOF has been seen.
                break;
            }
            // A channel closed by the server ends the pump even if the client still has data to
            // send.
            if ((clientEof && channelEof) || ssh_channel_is_closed(channel) != 0) {
                return;
            }

            // The window is how many bytes the server currently accepts on this channel; at 0 the
            // client is not read.
            const uint32_t window = ssh_channel_window_size(channel);
            const bool readClient = !clientEof && window > 0;
            // A client not to be read now is left out entirely (a negative
            // descriptor), so its hang-up cannot make the poll spin.
            std::array<pollfd, 3> fds{{{stop_.Get(), POLLIN, 0},
                                       {sshFd, POLLIN, 0},
                                       {readClient ? client : -1, POLLIN, 0}}};
            // Polling the SSH socket wakes the loop when server data arrives; the timeout bounds
            // the wait before the channel is drained again.
            if (::poll(fds.data(), fds.size(), kIdlePollMilliseconds) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;
            }
            if ((fds[0].revents & POLLIN) != 0) {
                return;
            }
            // A hang-up or error is also read, so that recv reports it as 0 or as a failure.
            if (readClient && (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                // Example: with a window of 1000, recv takes at most 1000 bytes even though the
                // buffer holds 32768.
                const size_t wanted = std::min<size_t>(buffer.size(), window);
                const ssize_t n = ::recv(client, buffer.data(), wanted, 0);
                if (n > 0) {
                    if (ssh_channel_write(channel, buffer.data(), static_cast<uint32_t>(n)) != n) {
                        throw TError(std::string("SSH tunnel write failed: ") +
                                     ssh_get_error(session));
                    }
                } else if (n == 0) {
                    clientEof = true;
                    // The client's half-close is passed on as channel EOF, while server data keeps
                    // flowing back.
                    ssh_channel_send_eof(channel);
                } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                    return;
                }
            }
        }
    }

    // Const, so the workers read it concurrently without locking.
    const TSessionSettings settings_;
    TSessionPtr session_;
    const std::string keyBlob_;
    TFd listener_;
    // The stop signal: an eventfd that all threads poll and the destructor writes once.
    TFd stop_;
    std::thread acceptor_;
    std::list<TWorker> workers_;
    // Mutable so the const LastError can lock it.
    mutable std::mutex errorMutex_;
    std::string lastError_;
};

TSSHConnection::TSSHConnection() = default;

// Closing here stops and joins every tunnel thread before the members go away.
TSSHConnection::~TSSHConnection() {
    CloseTunnel();
}

void TSSHConnection::OpenTunnel() {
    // An open tunnel is closed first, saving its last error.
    CloseTunnel();
    if (host_.empty()) {
        throw TError("No SSH host is given for the tunnel.");
    }
    TSessionSettings settings;
    settings.host = host_;
    settings.port = port_;
    settings.user = user_;
    settings.password = password_;
    settings.passwordAuthentication = authenticationKind_ == kPasswordAuthentication;
    settings.knownHostsFile = ssh::KnownHostsFile();
    // When no destination host is set, the SSH host itself is the destination.
    settings.destinationHost = destinationHost_.empty() ? host_ : destinationHost_;
    settings.destinationPort = destinationPort_;

    TSessionPtr session = ConnectSession(settings);
    std::string keyBlob = ssh::VerifyServerKey(session.get(), host_, port_, serverKeyPrompt_);
    // Authentication happens only after the key is verified, and a refused key raises before any
    // credentials are sent.
    Authenticate(session.get(), settings);
    // The port is bound only after logon succeeds, so a failed logon holds no port. The search
    // starts at localPort_.
    ssh::TLoopbackListener listener = ssh::ListenOnFreeLoopbackPort(localPort_);
    tunnel_ = std::make_unique<TTunnel>(std::move(settings), std::move(session),
                                        std::move(keyBlob), std::move(listener.socket));
    // The port actually bound is stored, so a later open starts its search there.
    localPort_ = listener.port;
    // The saved error is cleared only once the new tunnel is running; a failed open keeps the old
    // one.
    lastForwardError_.clear();
}

void TSSHConnection::CloseTunnel() {
    if (tunnel_) {
        // The error is copied before the tunnel is destroyed, so LastForwardError still reports it
        // afterwards.
        lastForwardError_ = tunnel_->LastError();
        tunnel_.reset();
    }
}

bool TSSHConnection::IsOpen() const {
    return tunnel_ != nullptr;
}

std::string TSSHConnection::LastForwardError() const {
    // While the tunnel is open, this reads the live error; after closing, it returns the saved
    // copy.
    return tunnel_ ? tunnel_->LastError() : lastForwardError_;
}

}  // namespace tessaport
