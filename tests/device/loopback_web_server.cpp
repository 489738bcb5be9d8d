// loopback_web_server.cpp - A web server on 127.0.0.1 that answers any request with an error page.
#include "device/loopback_web_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "link/loopback_socket.h"

namespace pelkor::testing {

namespace {

// Runs a blocking HTTP server on one thread, which takes clients in turn, stores what they send
// and answers with a fixed error page. The constructor binds and starts the thread; the destructor
// sets stopping_, shuts the sockets down to wake blocked calls, joins, and only then closes the
// listener. mutex_ guards the state that both threads use.
constexpr const char* kPage =
    "<!DOCTYPE html>\n"
    "<html><head><title>400 Bad Request</title></head>\n"
    "<body><h1>Bad Request</h1>\n"
    "<p>Your browser sent a request that this server could not understand.</p>\n"
    "</body></html>\n";

std::string response() {
    const std::string page = kPage;
    // The connection stays open after the page, so Content-Length has to tell the client where it
    // ends.
    return "HTTP/1.1 400 Bad Request\r\nServer: test\r\nContent-Type: text/html\r\n"
           "Content-Length: " +
           std::to_string(page.size()) + "\r\nConnection: keep-alive\r\n\r\n" + page;
}

}  // namespace

LoopbackWebServer::LoopbackWebServer() {
    // port_ is settled before the thread starts, so port() reads it without the mutex.
    listenFd_ = bindLoopback(port_, 4);
    thread_ = std::thread([this] { serve(); });
}

LoopbackWebServer::~LoopbackWebServer() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock that guards clientFd_: a client accepted later meets stopping_ in
        // serve and is closed there.
        stopping_ = true;
        if (clientFd_ >= 0) {
            ::shutdown(clientFd_, SHUT_RDWR);
        }
    }
    ::shutdown(listenFd_, SHUT_RDWR);
    thread_.join();
    ::close(listenFd_);
}

std::string LoopbackWebServer::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

bool LoopbackWebServer::waitForClosedClients(int count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return closedClients_ >= count; });
}

void LoopbackWebServer::serve() {
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;  // shut down
        }
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                ::close(fd);
                return;
            }
            clientFd_ = fd;
        }
        serveClient(fd);
        // Reset and close share one lock, so the destructor cannot shut down a descriptor number
        // that is already closed.
        std::lock_guard lock(mutex_);
        clientFd_ = -1;
        ::close(fd);
    }
}

void LoopbackWebServer::serveClient(int fd) {
    bool answered = false;
    char buffer[1024];
    for (;;) {
        const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            std::lock_guard lock(mutex_);
            // The destructor's shutdown also makes recv return 0; stopping_ keeps that from
            // counting as a client that left.
            if (count == 0 && !stopping_) {
                ++closedClients_;
            }
            changed_.notify_all();
            return;
        }
        std::string received;
        {
            std::lock_guard lock(mutex_);
            received_.append(buffer, static_cast<std::size_t>(count));
            received = received_;
        }
        if (!answered && received.find('\n') != std::string::npos) {
            answered = true;
            sendAll(fd, response());
        }
    }
}

}  // namespace pelkor::testing
