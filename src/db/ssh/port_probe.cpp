#include "db/ssh/port_probe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/error.h"

namespace tessaport::ssh {

namespace {

// Binds and listens on 127.0.0.1:port. Returns an invalid socket when the
// port is in use; raises on other failures.
TFd TryListen(int port) {
    TFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.Valid()) {
        throw TError(std::string("Can not create a socket: ") + std::strerror(errno));
    }
    // Lets a tunnel reopen on the port its previous tunnel used while old
    // connections linger in TIME_WAIT; a listening socket still blocks it.
    const int on = 1;
    ::setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd.Get(), SOMAXCONN) != 0) {
        const int error = errno;
        if (error == EADDRINUSE || error == EACCES) {
            return TFd();
        }
        throw TError("Can not listen on 127.0.0.1:" + std::to_string(port) + ": " +
                     std::strerror(error));
    }
    return fd;
}

}  // namespace

TLoopbackListener ListenOnFreeLoopbackPort(int startPort) {
    for (int i = 0; i < kLocalPortTries; ++i) {
        const int port = startPort + i;
        if (port <= 0 || port > 65535) {
            break;
        }
        TFd fd = TryListen(port);
        if (fd.Valid()) {
            return TLoopbackListener{std::move(fd), port};
        }
    }
    throw TError(kNoFreeLocalPortMessage);
}

bool IsLoopbackPortFree(int port) {
    return TryListen(port).Valid();
}

}  // namespace tessaport::ssh
