// tcp_socket.cpp - A connected TCP socket over POSIX: timed, cancellable connect; whole writes.
#include "platform/tcp_socket.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <system_error>
#include <utility>

#include "platform/error.h"

namespace pelkor {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How often a pending connect looks at its cancellation token.
constexpr auto kConnectPoll = 50ms;

struct AddressListDeleter {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

void setBlocking(int fd, bool blocking) {
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) {
        fcntl(fd, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK));
    }
}

// Waits for a non-blocking connect to finish: 0 when it did, an errno value when it failed,
// -1 when the deadline passed.
int awaitConnect(int fd, Clock::time_point deadline, const CancelToken& token) {
    while (true) {
        token.throwIfCancelled();
        // Rounded up, so a last fraction of a millisecond still counts as 1 ms instead of ending
        // the wait early. With 120 ms left and nothing happening, the polls last about 50, 50 and
        // 20 ms, and the next pass returns -1.
        auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (remaining <= 0ms) {
            return -1;
        }
        pollfd entry{fd, POLLOUT, 0};
        int ready = ::poll(&entry, 1, static_cast<int>(std::min(remaining, kConnectPoll).count()));
        if (ready < 0 && errno != EINTR) {
            return errno;
        }
        // Being ready only means the attempt is over, for better or worse; SO_ERROR holds the
        // outcome, 0 for a connection. A poll that timed out or was interrupted goes round again,
        // past the token and the deadline.
        if (ready > 0) {
            int error = 0;
            socklen_t length = sizeof error;
            if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
                return errno;
            }
            return error;
        }
    }
}

}  // namespace

std::string systemErrorText(int error) {
    return std::generic_category().message(error);
}

TcpSocket::~TcpSocket() {
    close();
}

TcpSocket::TcpSocket(TcpSocket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

std::optional<TcpSocket> TcpSocket::connect(const std::string& host, std::uint16_t port,
                                            std::chrono::milliseconds timeout,
                                            const CancelToken& token) {
    // One deadline covers all the addresses: time that a slow one uses up is gone for those after
    // it.
    const auto deadline = Clock::now() + timeout;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    int status = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (status != 0) {
        throw SocketError(status == EAI_SYSTEM ? systemErrorText(errno) : gai_strerror(status));
    }
    // Taken over before the loop, so that a throw from the token check frees the list too.
    std::unique_ptr<addrinfo, AddressListDeleter> list(found);

    std::string lastError = "No address for " + host;
    for (addrinfo* address = list.get(); address != nullptr; address = address->ai_next) {
        int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                          address->ai_protocol);
        if (fd < 0) {
            lastError = systemErrorText(errno);
            continue;
        }
        // Owns fd from here on: trying the next address, returning nothing and throwing all close
        // it.
        TcpSocket socket(fd);
        int error = 0;
        if (::connect(fd, address->ai_addr, address->ai_addrlen) != 0) {
            error = errno == EINPROGRESS ? awaitConnect(fd, deadline, token) : errno;
        }
        if (error == -1) {
            return std::nullopt;
        }
        if (error != 0) {
            lastError = systemErrorText(error);
            continue;
        }
        // Non-blocking mode was for the timed connect alone. sendAll relies on blocking while the
        // buffer is full, and the receive time-out has an effect only on a blocking socket.
        setBlocking(fd, true);
        int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        return socket;
    }
    throw SocketError(lastError);
}

void TcpSocket::sendAll(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error, thrown below;
        // SIGPIPE would by default end the process.
        ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw SocketError(systemErrorText(errno));
        }
        // send may take only a part: of 10 bytes with 4 taken, the next pass offers the last 6.
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

bool TcpSocket::waitReadable(std::chrono::milliseconds timeout) {
    pollfd entry{fd_, POLLIN, 0};
    // The cap is 86,400,000 ms, which keeps the cast within int; poll takes -1 as no limit.
    const int millis =
        timeout.count() < 0
            ? -1
            : static_cast<int>(std::min<long long>(timeout.count(), 24LL * 3600 * 1000));
    int ready = 0;
    while ((ready = ::poll(&entry, 1, millis)) < 0 && errno == EINTR) {
    }
    return ready > 0;
}

TcpSocket::ReadResult TcpSocket::receive(char* buffer, std::size_t capacity) {
    // Non-blocking for this call alone, so a sendAll on another thread keeps its blocking mode.
    return read(fd_, buffer, capacity, MSG_DONTWAIT);
}

TcpSocket::ReadResult TcpSocket::receiveWaiting(char* buffer, std::size_t capacity) {
    return read(fd_, buffer, capacity, 0);
}

void TcpSocket::setReceiveTimeout(std::chrono::milliseconds timeout) {
    timeval value{};
    value.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    value.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value);
}

TcpSocket::ReadResult TcpSocket::read(int fd, char* buffer, std::size_t capacity, int flags) {
    ssize_t got = ::recv(fd, buffer, capacity, flags);
    if (got > 0) {
        return {ReadStatus::data, static_cast<std::size_t>(got)};
    }
    if (got == 0) {
        return {ReadStatus::ended};
    }
    // Covers an empty buffer, a receive time-out that has passed and an interrupting signal: the
    // stream has not ended, and the caller may read again.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
        return {ReadStatus::nothing};
    }
    return {ReadStatus::failed};
}

// Leaves fd_ open and unchanged, so a thread blocked on it keeps a valid descriptor; only close()
// gives the number back to the system.
void TcpSocket::shutdown() {
    if (fd_ >= 0) {
        ::shutdown(fd_, SHUT_RDWR);
    }
}

void TcpSocket::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        // Makes a second close, such as the destructor's, do nothing; it could otherwise hit a
        // descriptor that has since been given the same number.
        fd_ = -1;
    }
}

}  // namespace pelkor
