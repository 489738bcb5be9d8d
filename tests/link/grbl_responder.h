// grbl_responder.h - A GRBL machine stand-in on 127.0.0.1 for link tests and benchmarks.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pelkor::testing {

// Listens on 127.0.0.1 at a port of the system's choice and serves one client at a time on its
// own thread. Real-time bytes ("?", "!", "~", 0x18, 0x85) are taken out of the stream as GRBL
// does; other bytes make lines ending in LF. Each handler returns the bytes to answer with.
class GrblResponder {
  public:
    using LineHandler = std::function<std::string(const std::string& line)>;
    using RealtimeHandler = std::function<std::string(char byte)>;

    static constexpr const char* kIdleReport = "<Idle|MPos:0.000,0.000,0.000|FS:0,0>";

    // By default every line gets "ok\r\n" and "?" gets an idle report. Without `record` the
    // received bytes and lines are not kept (long benchmark runs).
    explicit GrblResponder(bool record = true);
    // Listens at a given port, as a machine that comes back on the network where it was.
    struct AtPort {
        std::uint16_t port;
    };
    explicit GrblResponder(AtPort at, bool record = true);
    ~GrblResponder();
    GrblResponder(const GrblResponder&) = delete;
    GrblResponder& operator=(const GrblResponder&) = delete;

    std::uint16_t port() const { return port_; }
    void onLine(LineHandler handler);
    void onRealtime(RealtimeHandler handler);

    // Sends bytes to the connected client now.
    void sendRaw(const std::string& bytes);
    // Closes the client connection, as a machine that drops off the network.
    void dropClient();

    std::vector<std::string> lines() const;
    std::string realtimeBytes() const;
    std::string rawBytes() const;  // everything received, in order
    bool waitForClient(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    bool waitForLines(std::size_t count,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5));
    bool waitForRealtime(std::size_t count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(5));

  private:
    GrblResponder(bool record, int listenFd);
    void serve();
    void handleBytes(const char* data, std::size_t size, std::string& reply);
    bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    const bool record_;
    int listenFd_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int clientFd_ = -1;
    bool stopping_ = false;
    LineHandler onLine_;
    RealtimeHandler onRealtime_;
    std::string partial_;
    std::vector<std::string> lines_;
    std::string realtime_;
    std::string raw_;
    std::mutex sendMutex_;
};

}  // namespace pelkor::testing
