// loopback_socket.h - The socket calls every loopback stand-in of the tests shares.
#pragma once

#include <cstdint>
#include <string_view>

namespace pelkor::testing {

// A TCP socket bound to 127.0.0.1 at a port of the system's choice, written to `port`;
// listening with `backlog` when it is above 0, else bound only (connections are refused).
// Throws std::runtime_error when the socket cannot be made.
int bindLoopback(std::uint16_t& port, int backlog);
// The same at a given port (a machine that comes back where it was); SO_REUSEADDR is set.
int bindLoopbackAt(std::uint16_t port, int backlog);

// Writes all of `bytes`, giving up quietly when the peer is gone.
void sendAll(int fd, std::string_view bytes);

}  // namespace pelkor::testing
