// The SSH tunnel against a private sshd: forwarding to a loopback echo
// server, the local port search and the loopback-only listener.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <list>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "db/ssh/known_hosts.h"
#include "db/ssh/port_probe.h"
#include "db/ssh/ssh_connection.h"
#include "platform/error.h"
#include "support/sshd_server.h"

namespace tessaport {
namespace {

using ssh::TFd;
using test::TSshdServer;

sockaddr_in Loopback(int port, const char* address = "127.0.0.1") {
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, address, &result.sin_addr);
    return result;
}

// An invalid TFd when bind or listen fails, that is when the port is already taken; with port 0
// the kernel picks the port.
TFd Listen(int port) {
    TFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // As the tunnel's own probe: connections of earlier tests lingering in
    // TIME_WAIT do not make a port taken.
    const int on = 1;
    ::setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in address = Loopback(port);
    if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd.Get(), 16) != 0) {
        return TFd();
    }
    return fd;
}

// Twenty-second receive and send timeouts make a stalled tunnel end RoundTrip's loops with an
// error instead of hanging the test.
TFd Connect(int port) {
    TFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_in address = Loopback(port);
    if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return TFd();
    }
    timeval timeout{20, 0};
    ::setsockopt(fd.Get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd.Get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    return fd;
}

int ThreadCount() {
    int count = 0;
    // One entry per thread of this process, so the count rises with every thread the tunnel
    // starts.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        ++count;
    }
    return count;
}

// The thread count once it has come down to `expected` (threads that just
// ended may take a moment to vanish), or what it is after two seconds.
int SettledThreadCount(int expected) {
    int count = ThreadCount();
    // At most 100 waits of 20 ms, about two seconds.
    for (int i = 0; i < 100 && count != expected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        count = ThreadCount();
    }
    return count;
}

// Echoes every byte back on each connection until the client closes.
class TEchoServer {
public:
    // The port is read back with getsockname because Listen(0) let the kernel choose it; the
    // eventfd is the stop signal both loops poll.
    TEchoServer() : listener_(Listen(0)), stop_(::eventfd(0, EFD_CLOEXEC)) {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        ::getsockname(listener_.Get(), reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }
    ~TEchoServer() {
        // Writing to the eventfd makes it readable for every poll, so the accept loop and every
        // echo thread return; the acceptor is joined first so connections_ no longer grows while
        // it is being joined.
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(stop_.Get(), &one, sizeof one);
        acceptor_.join();
        for (std::thread& t : connections_) {
            t.join();
        }
    }
    TEchoServer(const TEchoServer&) = delete;
    TEchoServer& operator=(const TEchoServer&) = delete;

    int Port() const { return port_; }
    // Active counts connections open now, Accepted every connection ever taken.
    int Active() const { return active_.load(); }
    int Accepted() const { return accepted_.load(); }

    // Waits until no connection is open, up to 10 seconds.
    bool WaitIdle() const {
        // At most 500 waits of 20 ms.
        for (int i = 0; i < 500 && Active() != 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return Active() == 0;
    }

private:
    void AcceptLoop() {
        while (true) {
            pollfd fds[2] = {{stop_.Get(), POLLIN, 0}, {listener_.Get(), POLLIN, 0}};
            // Polls with a one-second timeout; a failed poll or a stop signal ends the loop, a
            // timeout just polls again.
            if (::poll(fds, 2, 1000) < 0 || (fds[0].revents & POLLIN) != 0) {
                return;
            }
            if ((fds[1].revents & POLLIN) == 0) {
                continue;
            }
            // A failed accept is skipped, not fatal.
            TFd client(::accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (!client.Valid()) {
                continue;
            }
            // Both counters rise before the thread starts, so Active sees the connection as soon
            // as accept returns.
            ++active_;
            ++accepted_;
            // Each thread owns its socket by move and closes it before lowering active_, so
            // Active() of 0 means every accepted socket is closed.
            connections_.emplace_back([this, fd = std::move(client)]() mutable {
                Echo(fd.Get());
                fd.Reset();
                --active_;
            });
        }
    }

    void Echo(int fd) const {
        char buffer[16384];
        while (true) {
            pollfd fds[2] = {{stop_.Get(), POLLIN, 0}, {fd, POLLIN, 0}};
            if (::poll(fds, 2, 1000) < 0 || (fds[0].revents & POLLIN) != 0) {
                return;
            }
            // A timeout polls again; any other event, hang-up included, goes to recv, which then
            // returns 0 or -1 and ends the connection.
            if (fds[1].revents == 0) {
                continue;
            }
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                return;
            }
            // send may take only part of the buffer, so it is repeated on the rest; MSG_NOSIGNAL
            // turns a closed peer into an error return instead of SIGPIPE.
            for (ssize_t sent = 0; sent < n;) {
                const ssize_t m = ::send(fd, buffer + sent, static_cast<size_t>(n - sent), MSG_NOSIGNAL);
                if (m <= 0) {
                    return;
                }
                sent += m;
            }
        }
    }

    TFd listener_;
    TFd stop_;
    int port_ = 0;
    std::thread acceptor_;
    std::list<std::thread> connections_;
    std::atomic<int> active_{0};
    std::atomic<int> accepted_{0};
};

// Sends data through the port while reading the echo; returns what came back
// before the other side closed.
std::string RoundTrip(int port, const std::string& data) {
    // The text "<connect failed>" makes a failed connect show in the comparison of what came back.
    TFd fd = Connect(port);
    if (!fd.Valid()) {
        return "<connect failed>";
    }
    // Sending on its own thread while this one reads keeps large data from stalling with both
    // sides' buffers full; shutdown(SHUT_WR) then gives the echo side end of file, it closes, and
    // the read loop ends.
    std::thread writer([&] {
        size_t sent = 0;
        while (sent < data.size()) {
            const ssize_t n = ::send(fd.Get(), data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                break;
            }
            sent += static_cast<size_t>(n);
        }
        ::shutdown(fd.Get(), SHUT_WR);
    });
    std::string received;
    char buffer[16384];
    while (true) {
        const ssize_t n = ::recv(fd.Get(), buffer, sizeof buffer, 0);
        if (n <= 0) {
            break;
        }
        received.append(buffer, static_cast<size_t>(n));
    }
    // The writer uses fd and data by reference, so it is joined before both go out of scope.
    writer.join();
    return received;
}

std::string Pattern(size_t size, unsigned seed) {
    std::string result(size, '\0');
    unsigned value = seed;
    for (char& c : result) {
        // A fixed-seed congruential step, keeping the state's bits from 16 up as each byte, so the
        // same seed gives the same bytes and each client's data differs.
        value = value * 1103515245U + 12345U;
        c = static_cast<char>(value >> 16);
    }
    return result;
}

// A run of `count` ports from 4217 upwards that are all free now.
int FindFreePortRun(int count) {
    // Runs are tried without overlap, each starting count ports after the last; none free below
    // 60000 throws.
    for (int start = TSSHConnection::kDefaultLocalPort; start < 60000; start += count) {
        bool free = true;
        for (int i = 0; i < count && free; ++i) {
            free = ssh::IsLoopbackPortFree(start + i);
        }
        if (free) {
            return start;
        }
    }
    throw std::runtime_error("no run of free loopback ports");
}

class SshTunnelTest : public testing::Test {
protected:
    void SetUp() override {
        // Each test starts with the shared sshd and no known-host file; the prompt set in
        // Configure accepts the key.
        server_ = &TSshdServer::Shared();
        std::filesystem::remove(ssh::KnownHostsFile());
    }

    void Configure(TSSHConnection& tunnel, int destinationPort) const {
        tunnel.SetHost(server_->Host());
        tunnel.SetPort(server_->Port());
        tunnel.SetUser(server_->User());
        tunnel.SetPassword(server_->Password());
        tunnel.SetDestinationPort(destinationPort);
        tunnel.SetServerKeyPrompt([](const std::string&) { return true; });
    }

    TSshdServer* server_ = nullptr;
};

TEST_F(SshTunnelTest, ForwardsConcurrentConnectionsAndLeavesNothingRunning) {
    TEchoServer echo;
    // Counted after the echo server has started, so the later checks compare only threads of the
    // tunnel.
    const int baseThreads = ThreadCount();
    const int start = FindFreePortRun(1);
    int localPort = 0;
    {
        TSSHConnection tunnel;
        Configure(tunnel, echo.Port());
        // The port is free, so the tunnel must take exactly this one.
        tunnel.SetLocalPort(start);
        tunnel.OpenTunnel();
        ASSERT_TRUE(tunnel.IsOpen());
        localPort = tunnel.LocalPort();
        EXPECT_EQ(start, localPort);

        constexpr int kClients = 5;
        std::vector<std::string> sent(kClients);
        std::vector<std::string> received(kClients);
        std::vector<std::thread> clients;
        for (int i = 0; i < kClients; ++i) {
            // Larger than the channel window, so flow control is exercised.
            sent[static_cast<size_t>(i)] = Pattern(700000 + static_cast<size_t>(i) * 1000, static_cast<unsigned>(i + 1));
            clients.emplace_back([&, i] {
                received[static_cast<size_t>(i)] = RoundTrip(localPort, sent[static_cast<size_t>(i)]);
            });
        }
        for (std::thread& t : clients) {
            t.join();
        }
        for (int i = 0; i < kClients; ++i) {
            const auto index = static_cast<size_t>(i);
            EXPECT_EQ(sent[index].size(), received[index].size()) << "client " << i;
            EXPECT_TRUE(sent[index] == received[index]) << "client " << i;
        }
        // Exactly one forwarded connection per client reached the echo server.
        EXPECT_EQ(kClients, echo.Accepted());
        EXPECT_EQ("", tunnel.LastForwardError());

        // A connection still open when the tunnel closes is ended with it.
        TFd idle = Connect(localPort);
        ASSERT_TRUE(idle.Valid());
        // A second connection's round trip proves the tunnel still forwards while the idle one
        // stays open.
        ASSERT_EQ("ping", RoundTrip(localPort, "ping"));
        // Waits up to five seconds for the ping connection to end, leaving only the idle one open
        // at the echo server.
        for (int i = 0; i < 250 && echo.Active() != 1; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(1, echo.Active());
        tunnel.CloseTunnel();
        EXPECT_FALSE(tunnel.IsOpen());
        char byte = 0;
        // recv returning 0 means the tunnel closed the idle connection in order rather than
        // leaving it hanging.
        EXPECT_EQ(0, ::recv(idle.Get(), &byte, 1, 0));
        EXPECT_TRUE(echo.WaitIdle());
        // Closing must also end every thread the tunnel started.
        EXPECT_EQ(baseThreads, SettledThreadCount(baseThreads));

        // Reopening after CloseTunnel takes the same local port again.
        tunnel.OpenTunnel();
        EXPECT_EQ(localPort, tunnel.LocalPort());
        EXPECT_EQ("again", RoundTrip(localPort, "again"));
    }
    // Destruction closed the reopened tunnel.
    EXPECT_FALSE(Connect(localPort).Valid());
    EXPECT_TRUE(echo.WaitIdle());
    EXPECT_EQ(baseThreads, SettledThreadCount(baseThreads));
}

TEST_F(SshTunnelTest, ListensOnLoopbackOnly) {
    TEchoServer echo;
    TSSHConnection tunnel;
    Configure(tunnel, echo.Port());
    tunnel.SetLocalPort(FindFreePortRun(1));
    tunnel.OpenTunnel();
    const int port = tunnel.LocalPort();

    // Every listening socket on the port is bound to 127.0.0.1 (0100007F in
    // the kernel's table), none to all interfaces or to IPv6.
    char portHex[8];
    // Four upper-case hex digits as /proc/net/tcp writes ports, e.g. 4217 gives "1079".
    std::snprintf(portHex, sizeof portHex, "%04X", port);
    int loopbackListeners = 0;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        // The first line of each table is its column header.
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            // State 0A is a listening socket; other states and other ports are skipped.
            if (state != "0A" || local.substr(local.find(':') + 1) != portHex) {
                continue;
            }
            EXPECT_EQ("0100007F:" + std::string(portHex), local) << table;
            ++loopbackListeners;
        }
    }
    // One listener in both tables together: none on IPv6, none on a second address.
    EXPECT_EQ(1, loopbackListeners);
    // Another loopback address can still take the same port, which a
    // wildcard listener would prevent.
    TFd other(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_in address = Loopback(port, "127.0.0.2");
    EXPECT_EQ(0, ::bind(other.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address));
}

TEST_F(SshTunnelTest, LocalPortStartsAt4217AndSkipsTakenPorts) {
    TEchoServer echo;
    // A connection never configured or opened reports 4217 as its local port.
    EXPECT_EQ(4217, TSSHConnection().LocalPort());

    // Two ports more than the search covers, so a taken first port and a second tunnel both fit in
    // the run.
    const int start = FindFreePortRun(ssh::kLocalPortTries + 2);
    TFd taken = Listen(start);
    ASSERT_TRUE(taken.Valid());
    TSSHConnection first;
    Configure(first, echo.Port());
    first.SetLocalPort(start);
    first.OpenTunnel();
    // The configured port is taken, so the search moves one up.
    EXPECT_EQ(start + 1, first.LocalPort());
    EXPECT_EQ("one", RoundTrip(first.LocalPort(), "one"));

    // A second tunnel opened while the first is open gets the next free port.
    TSSHConnection second;
    Configure(second, echo.Port());
    second.SetLocalPort(start);
    second.OpenTunnel();
    EXPECT_EQ(start + 2, second.LocalPort());
    EXPECT_EQ("two", RoundTrip(second.LocalPort(), "two"));
    // The first tunnel still forwards after the second took the next port.
    EXPECT_EQ("one", RoundTrip(first.LocalPort(), "one"));
}

TEST_F(SshTunnelTest, AllTwentyPortsTakenFailsWithTheListenPortError) {
    TEchoServer echo;
    // One port more than the search covers, so the port just past the taken ones is free, yet
    // opening must still fail.
    const int start = FindFreePortRun(ssh::kLocalPortTries + 1);
    std::vector<TFd> taken;
    for (int i = 0; i < ssh::kLocalPortTries; ++i) {
        taken.push_back(Listen(start + i));
        ASSERT_TRUE(taken.back().Valid());
    }
    TSSHConnection tunnel;
    Configure(tunnel, echo.Port());
    tunnel.SetLocalPort(start);
    try {
        tunnel.OpenTunnel();
        FAIL() << "opened on port " << tunnel.LocalPort();
    } catch (const TError& e) {
        EXPECT_STREQ("Can not use SSH tunneling: bing listen port error.", e.what());
    }
    EXPECT_FALSE(tunnel.IsOpen());
    // After the failure the local port reads as the configured start again, not a port tried.
    EXPECT_EQ(start, tunnel.LocalPort());

    // The twenty-first port is beyond the search; freeing the last tried one
    // is enough.
    taken.back().Reset();
    tunnel.OpenTunnel();
    // The search still begins at start and stops at the last port it covers, now free.
    EXPECT_EQ(start + ssh::kLocalPortTries - 1, tunnel.LocalPort());
}

TEST_F(SshTunnelTest, RefusedDestinationEndsTheForwardedConnectionWithAnError) {
    // A free loopback port, so nothing answers at the tunnel's destination.
    const int closedPort = test::FindFreeLoopbackPort();
    TSSHConnection tunnel;
    Configure(tunnel, closedPort);
    tunnel.SetLocalPort(FindFreePortRun(1));
    tunnel.OpenTunnel();
    // Nothing is echoed; the forwarded connection ends once the destination refuses.
    EXPECT_EQ("", RoundTrip(tunnel.LocalPort(), "lost"));
    // The error is recorded asynchronously, so it is polled for up to five seconds.
    for (int i = 0; i < 250 && tunnel.LastForwardError().empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_NE(std::string::npos,
              tunnel.LastForwardError().find("Can not open the SSH tunnel to 127.0.0.1:" +
                                             std::to_string(closedPort)))
        << tunnel.LastForwardError();
}

}  // namespace
}  // namespace tessaport
