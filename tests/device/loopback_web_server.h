// loopback_web_server.h - A web server on 127.0.0.1 that answers any request with an error page.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace pelkor::testing {

// Serves one client at a time on its own thread: reads up to the first line end, answers with
// "400 Bad Request" and an HTML page, keeps the connection open and counts the clients that
// closed it from their side.
class LoopbackWebServer {
  public:
    LoopbackWebServer();
    ~LoopbackWebServer();
    LoopbackWebServer(const LoopbackWebServer&) = delete;
    LoopbackWebServer& operator=(const LoopbackWebServer&) = delete;

    std::uint16_t port() const { return port_; }
    std::string received() const;
    bool waitForClosedClients(int count,
                              std::chrono::milliseconds timeout = std::chrono::seconds(5));

  private:
    void serve();
    void serveClient(int fd);

    int listenFd_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    int clientFd_ = -1;
    std::string received_;
    int closedClients_ = 0;
};

}  // namespace pelkor::testing
