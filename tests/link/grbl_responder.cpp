// grbl_responder.cpp - A GRBL machine stand-in on 127.0.0.1 for link tests and benchmarks.
#include "link/grbl_responder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "link/loopback_socket.h"

namespace pelkor::testing {

namespace {

// Runs a small TCP server on its own thread that serves one client at a time: bytes received are
// split into real-time bytes and lines, passed to the scripted handlers, and the joined replies
// are sent back. The test's thread can also send bytes unasked, drop the client or wait for
// recorded input. mutex_ guards the state and handlers, while sendMutex_ keeps whole sends apart.
// Destruction shuts the sockets down to wake the thread, then joins it.
bool isRealtimeByte(char byte) {
    return byte == '?' || byte == '!' || byte == '~' || byte == '\x18' || byte == '\x85';
}

int listenAnywhere() {
    // Port 0 lets the system choose a free port; the constructor reads the number back with
    // getsockname().
    std::uint16_t port = 0;
    return bindLoopback(port, 4);
}

}  // namespace

GrblResponder::GrblResponder(bool record) : GrblResponder(record, listenAnywhere()) {}

GrblResponder::GrblResponder(AtPort at, bool record)
    : GrblResponder(record, bindLoopbackAt(at.port, 4)) {}

GrblResponder::GrblResponder(bool record, int listenFd)
    : record_(record),
      onLine_([](const std::string&) { return std::string("ok\r\n"); }),
      onRealtime_([](char byte) {
          return byte == '?' ? std::string(kIdleReport) + "\r\n" : std::string();
      }) {
    listenFd_ = listenFd;
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, because serve() uses the listening socket at once.
    thread_ = std::thread([this] { serve(); });
}

GrblResponder::~GrblResponder() {
    {
        std::lock_guard lock(mutex_);
        // Set under the same lock serve() takes after accepting, so a client that slips in now is
        // closed there and not served. The shutdowns wake a blocked recv() or accept4().
        stopping_ = true;
        if (clientFd_ >= 0) {
            ::shutdown(clientFd_, SHUT_RDWR);
        }
    }
    ::shutdown(listenFd_, SHUT_RDWR);
    // The listening socket is closed only after the join, so its number cannot be reused while
    // serve() still works with it.
    thread_.join();
    ::close(listenFd_);
}

void GrblResponder::onLine(LineHandler handler) {
    std::lock_guard lock(mutex_);
    onLine_ = std::move(handler);
}

void GrblResponder::onRealtime(RealtimeHandler handler) {
    std::lock_guard lock(mutex_);
    onRealtime_ = std::move(handler);
}

void GrblResponder::serve() {
    std::vector<char> chunk(65536);
    while (true) {
        int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            // A signal or a client that gave up before being accepted does not end the server;
            // other failures do, including the one the destructor causes.
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            return;  // shut down
        }
        int on = 1;
        // Sends short replies such as "ok" at once, without the delay of gathering small packets.
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                ::close(client);
                return;
            }
            clientFd_ = client;
            // An unfinished line from the previous client must not run into this one's first line.
            partial_.clear();
        }
        changed_.notify_all();
        std::string reply;
        while (true) {
            ssize_t got = ::recv(client, chunk.data(), chunk.size(), 0);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                break;
            }
            reply.clear();
            handleBytes(chunk.data(), static_cast<std::size_t>(got), reply);
            if (!reply.empty()) {
                std::lock_guard sending(sendMutex_);
                sendAll(client, reply);
            }
        }
        {
            std::lock_guard lock(mutex_);
            // Forgotten before the close, so dropClient() cannot shut down a number the system has
            // already given to another socket.
            if (clientFd_ == client) {
                clientFd_ = -1;
            }
        }
        ::close(client);
    }
}

void GrblResponder::handleBytes(const char* data, std::size_t size, std::string& reply) {
    std::unique_lock lock(mutex_);
    if (record_) {
        raw_.append(data, size);
    }
    for (std::size_t i = 0; i < size; ++i) {
        char byte = data[i];
        // Taken out even in the middle of a line: "G1?X1\n" answers the '?' first, then the line
        // "G1X1".
        if (isRealtimeByte(byte)) {
            if (record_) {
                realtime_.push_back(byte);
            }
            reply += onRealtime_(byte);
            continue;
        }
        if (byte != '\n') {
            partial_.push_back(byte);
            continue;
        }
        if (!partial_.empty() && partial_.back() == '\r') {
            partial_.pop_back();
        }
        // Handlers run with mutex_ held, so they must not call lines(), sendRaw() or other methods
        // that lock it.
        reply += onLine_(partial_);
        if (record_) {
            lines_.push_back(std::move(partial_));
        }
        // Needed in both cases: without recording the line is still there, and after a move the
        // string's content is unspecified.
        partial_.clear();
    }
    lock.unlock();
    changed_.notify_all();
}

void GrblResponder::sendRaw(const std::string& bytes) {
    int fd = -1;
    {
        std::lock_guard lock(mutex_);
        fd = clientFd_;
    }
    if (fd >= 0) {
        // Keeps these bytes from landing in the middle of a reply that serve() is sending.
        std::lock_guard sending(sendMutex_);
        sendAll(fd, bytes);
    }
}

void GrblResponder::dropClient() {
    std::lock_guard lock(mutex_);
    if (clientFd_ >= 0) {
        ::shutdown(clientFd_, SHUT_RDWR);
    }
}

std::vector<std::string> GrblResponder::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::string GrblResponder::realtimeBytes() const {
    std::lock_guard lock(mutex_);
    return realtime_;
}

std::string GrblResponder::rawBytes() const {
    std::lock_guard lock(mutex_);
    return raw_;
}

bool GrblResponder::waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The condition is checked with mutex_ held, so it must read the members directly and not
    // through the locking getters.
    return changed_.wait_for(lock, timeout, done);
}

bool GrblResponder::waitForClient(std::chrono::milliseconds timeout) {
    return waitFor([this] { return clientFd_ >= 0; }, timeout);
}

bool GrblResponder::waitForLines(std::size_t count, std::chrono::milliseconds timeout) {
    // Counts all lines since construction, over every client. Nothing is stored when recording is
    // off, so a count above 0 then runs into the time-out.
    return waitFor([this, count] { return lines_.size() >= count; }, timeout);
}

bool GrblResponder::waitForRealtime(std::size_t count, std::chrono::milliseconds timeout) {
    return waitFor([this, count] { return realtime_.size() >= count; }, timeout);
}

}  // namespace pelkor::testing
