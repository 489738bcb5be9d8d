// tcp_socket.h - A connected TCP socket over POSIX: timed, cancellable connect; whole writes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/cancel_token.h"

namespace pelkor {

// A failure of the system's socket layer, in the system's own words ("Connection refused").
class SocketError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One connected stream socket. Reads and writes may run on different threads at once;
// shutdown() may be called from any thread and wakes both. Move-only; closes on destruction.
class TcpSocket {
  public:
    enum class ReadStatus { data, nothing, ended, failed };
    struct ReadResult {
        ReadStatus status;
        std::size_t count = 0;
    };

    TcpSocket() = default;
    ~TcpSocket();
    TcpSocket(TcpSocket&& other) noexcept;
    TcpSocket& operator=(TcpSocket&& other) noexcept;
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Connects to the first address of `host` that answers; nothing when `timeout` passes
    // first. Throws SocketError for a refusal or an unknown host, CancelledError when `token`
    // is cancelled. The socket has Nagle's delay off: every line is one exchange.
    static std::optional<TcpSocket> connect(const std::string& host, std::uint16_t port,
                                            std::chrono::milliseconds timeout,
                                            const CancelToken& token);

    bool valid() const { return fd_ >= 0; }
    // Writes every byte, blocking while the system's buffer is full. Throws SocketError.
    void sendAll(std::string_view bytes);
    // Blocks until bytes or the end of the stream can be read, the socket is shut down, or
    // `timeout` passes (false); a negative timeout waits for ever.
    bool waitReadable(std::chrono::milliseconds timeout);
    // Reads what is there, at most `capacity` bytes, without blocking.
    ReadResult receive(char* buffer, std::size_t capacity);
    // Like receive, but waits for bytes up to the receive time-out (nothing when it passes).
    ReadResult receiveWaiting(char* buffer, std::size_t capacity);
    // Bounds receiveWaiting; zero waits for ever.
    void setReceiveTimeout(std::chrono::milliseconds timeout);
    // Ends both directions: a blocked waitReadable or sendAll returns.
    void shutdown();
    void close();

  private:
    explicit TcpSocket(int fd) : fd_(fd) {}
    static ReadResult read(int fd, char* buffer, std::size_t capacity, int flags);

    int fd_ = -1;
};

// The system's text for an errno value; safe from any thread.
std::string systemErrorText(int error);

}  // namespace pelkor
