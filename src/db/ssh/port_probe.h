#pragma once

#include "db/ssh/ssh_handles.h"

namespace tessaport::ssh {

// How many local port numbers the tunnel tries: the start port and the 19
// above it.
inline constexpr int kLocalPortTries = 20;

// The error when every tried port is taken.
inline constexpr const char* kNoFreeLocalPortMessage =
    "Can not use SSH tunneling: bing listen port error.";

// A listening TCP socket bound to 127.0.0.1 and the port it holds.
struct TLoopbackListener {
    TFd socket;
    int port = 0;
};

// Finds the first port from startPort upwards (kLocalPortTries at most) that
// can be bound on 127.0.0.1 and listens on it. The probe is the bind itself,
// so the port found is already held and no other program can take it in
// between. Raises kNoFreeLocalPortMessage when all are taken, and a TError
// with the system's message on any other socket failure.
TLoopbackListener ListenOnFreeLoopbackPort(int startPort);

// Whether the port can be bound on 127.0.0.1 right now.
bool IsLoopbackPortFree(int port);

}  // namespace tessaport::ssh
