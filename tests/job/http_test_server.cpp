// http_test_server.cpp - A small HTTP/1.1 server on 127.0.0.1 that answers from a handler.
#include "job/http_test_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "link/loopback_socket.h"

namespace pelkor::testing {

namespace {

// The cast to unsigned char matters because std::tolower is undefined for negative values, which a
// plain char above 127 may hold. Header names pass through here so that Request::header() can
// compare them exactly.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Reads more bytes into `buffer`; false at the end of the stream or a failure.
bool readMore(int fd, std::string& buffer) {
    char chunk[4096];
    for (;;) {
        ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        // A signal that interrupts recv is not the end of the stream, so the read is tried again.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero means the peer closed its side or the socket was shut down, and a negative value is
        // a failure. Bytes from earlier reads stay in `buffer`.
        if (got <= 0) {
            return false;
        }
        buffer.append(chunk, static_cast<std::size_t>(got));
        return true;
    }
}

}  // namespace

std::string HttpTestServer::Request::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

HttpTestServer::HttpTestServer()
    : handler_([](const Request&) {
          return Response{200, "{\"status\":\"ok\"}", {}, false};
      }) {
    // Done in the body, after the default member initialisers have run, so that `port_ = 0` cannot
    // overwrite the bound port. The thread starts last because serve() uses listenFd_ at once.
    listenFd_ = bindLoopback(port_, 8);
    thread_ = std::thread([this] { serve(); });
}

HttpTestServer::~HttpTestServer() {
    {
        // stopping_ and the client's shutdown share one lock with serve(). Either serve() has
        // published its client here and the shutdown ends its recv, or serve() sees stopping_
        // after accept and closes the client itself.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        if (clientFd_ >= 0) {
            ::shutdown(clientFd_, SHUT_RDWR);
        }
    }
    ::shutdown(listenFd_, SHUT_RDWR);
    // Joined before listenFd_ is closed, so the thread can never call accept on a closed or reused
    // descriptor.
    thread_.join();
    ::close(listenFd_);
}

void HttpTestServer::onRequest(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

std::vector<HttpTestServer::Request> HttpTestServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void HttpTestServer::serve() {
    for (;;) {
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        std::unique_lock lock(mutex_);
        if (stopping_) {
            if (fd >= 0) {
                ::close(fd);
            }
            return;
        }
        if (fd < 0) {
            // An interrupted call or a client that left before it was accepted does not end the
            // server; other accept failures do.
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            return;
        }
        clientFd_ = fd;
        // Released while the client is served, so that requests(), onRequest() and the destructor
        // do not wait for a slow or held connection.
        lock.unlock();
        serveClient(fd);
        lock.lock();
        // Cleared under the lock before the close, so the destructor cannot shut down a descriptor
        // number that has since been reused.
        clientFd_ = -1;
        lock.unlock();
        ::close(fd);
    }
}

void HttpTestServer::serveClient(int fd) {
    std::string buffer;
    std::size_t headerEnd = std::string::npos;
    while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
        if (!readMore(fd, buffer)) {
            return;
        }
    }
    Request request;
    std::string head = buffer.substr(0, headerEnd);
    std::size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    std::size_t space = requestLine.find(' ');
    request.method = requestLine.substr(0, space);
    // The target lies between the first and the last space. For "POST /a?b HTTP/1.1" these are at
    // 4 and 9, so four characters from 5 give "/a?b".
    request.target = requestLine.substr(space + 1, requestLine.rfind(' ') - space - 1);
    std::size_t contentLength = 0;
    // lineEnd stands on the CRLF before the next header. `head` excludes the blank line, so the
    // last header finds no further CRLF and ends the loop.
    while (lineEnd != std::string::npos && lineEnd < head.size()) {
        std::size_t next = head.find("\r\n", lineEnd + 2);
        std::string line = head.substr(
            lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
        std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string name = lower(line.substr(0, colon));
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            if (name == "content-length") {
                contentLength = std::stoul(value);
            }
            request.headers.emplace_back(std::move(name), std::move(value));
        }
        lineEnd = next;
    }
    // What is left may already be the start of the body, as one recv can return headers and body
    // together.
    buffer.erase(0, headerEnd + 4);
    while (buffer.size() < contentLength) {
        if (!readMore(fd, buffer)) {
            return;
        }
    }
    request.body = buffer.substr(0, contentLength);

    Handler handler;
    {
        std::lock_guard lock(mutex_);
        // Recorded before the handler runs, so a request that is held or still being answered
        // already shows in requests(). The handler is copied to be called outside the lock, which
        // lets it call back into this server.
        requests_.push_back(request);
        handler = handler_;
    }
    Response response = handler(request);
    if (response.hold) {
        // Waits for the client to give up; the destructor's shutdown ends it too.
        while (readMore(fd, buffer)) {
        }
        return;
    }
    std::string reply = "HTTP/1.1 " + std::to_string(response.status) + " Test\r\n";
    for (const auto& [name, value] : response.headers) {
        reply += name + ": " + value + "\r\n";
    }
    reply += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    reply += "Connection: close\r\n\r\n";
    reply += response.body;
    sendAll(fd, reply);
}

RefusingPort::RefusingPort() : fd_(bindLoopback(port_, 0)) {}

RefusingPort::~RefusingPort() {
    ::close(fd_);
}

}  // namespace pelkor::testing
