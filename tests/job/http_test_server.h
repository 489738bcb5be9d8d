// http_test_server.h - A small HTTP/1.1 server on 127.0.0.1 that answers from a handler.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pelkor::testing {

// Serves one connection at a time on its own thread; every request is read whole (headers and
// a Content-Length body), recorded, answered by the handler and its connection closed.
class HttpTestServer {
  public:
    struct Request {
        std::string method;
        std::string target;
        std::vector<std::pair<std::string, std::string>> headers;  // names lower-cased
        std::string body;

        // The value of the first header of that (lower-case) name; "" when there is none.
        std::string header(const std::string& name) const;
    };
    struct Response {
        int status = 200;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        // Answer nothing and hold the connection until the client drops it.
        bool hold = false;
    };
    using Handler = std::function<Response(const Request&)>;

    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    std::uint16_t port() const { return port_; }
    void onRequest(Handler handler);
    std::vector<Request> requests() const;

  private:
    void serve();
    void serveClient(int fd);

    int listenFd_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    bool stopping_ = false;
    int clientFd_ = -1;
    Handler handler_;
    std::vector<Request> requests_;
};

// A loopback port that is bound but not listening while the object lives: connections to it
// are refused, and no other program can take the port meanwhile.
class RefusingPort {
  public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    std::uint16_t port() const { return port_; }

  private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

}  // namespace pelkor::testing
