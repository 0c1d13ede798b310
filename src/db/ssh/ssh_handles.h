#pragma once

// Owning handles for the libssh objects and the plain sockets of the tunnel,
// so every exit path frees what it made.

#include <libssh/libssh.h>
#include <unistd.h>

#include <memory>
#include <utility>

namespace tessaport::ssh {

struct TSessionDeleter {
    void operator()(ssh_session session) const {
        if (ssh_is_connected(session) != 0) {
            ssh_disconnect(session);
        }
        ssh_free(session);
    }
};
using TSessionPtr = std::unique_ptr<ssh_session_struct, TSessionDeleter>;

struct TChannelDeleter {
    void operator()(ssh_channel channel) const {
        if (ssh_channel_is_open(channel) != 0) {
            ssh_channel_close(channel);
        }
        ssh_channel_free(channel);
    }
};
using TChannelPtr = std::unique_ptr<ssh_channel_struct, TChannelDeleter>;

struct TKeyDeleter {
    void operator()(ssh_key key) const { ssh_key_free(key); }
};
using TKeyPtr = std::unique_ptr<ssh_key_struct, TKeyDeleter>;

// A file descriptor closed with the object.
class TFd {
public:
    TFd() = default;
    explicit TFd(int fd) : fd_(fd) {}
    ~TFd() { Reset(); }
    TFd(TFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    TFd& operator=(TFd&& other) noexcept {
        if (this != &other) {
            Reset(std::exchange(other.fd_, -1));
        }
        return *this;
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    void Reset(int fd = -1) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

}  // namespace tessaport::ssh
