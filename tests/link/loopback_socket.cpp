// loopback_socket.cpp - The socket calls every loopback stand-in of the tests shares.
#include "link/loopback_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace pelkor::testing {

namespace {

int bindTo(std::uint16_t& port, int backlog) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw std::runtime_error("cannot make a loopback socket");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        (backlog > 0 && ::listen(fd, backlog) != 0)) {
        ::close(fd);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    // Reads the bound address back, since with port 0 the system picks the number only at bind.
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

int bindLoopback(std::uint16_t& port, int backlog) {
    port = 0;
    return bindTo(port, backlog);
}

int bindLoopbackAt(std::uint16_t port, int backlog) {
    return bindTo(port, backlog);
}

void sendAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a vanished peer into an error return; otherwise SIGPIPE would end the
        // test process.
        const ssize_t sent = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent <= 0) {
            if (sent < 0 && errno == EINTR) {
                continue;
            }
            return;
        }
        // A send may take only part of the bytes, so the loop resumes after them.
        done += static_cast<std::size_t>(sent);
    }
}

}  // namespace pelkor::testing
