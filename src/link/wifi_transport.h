// wifi_transport.h - The raw TCP link to a machine on Wi-Fi: connection, receiving, commands.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/command_gate.h"
#include "link/device_transport.h"
#include "link/receive_buffer.h"
#include "link/status_handler.h"
#include "link/status_queue.h"
#include "platform/tcp_socket.h"

namespace pelkor {

// The link's times; the defaults are the machine's, tests shorten them.
struct WifiTimings {
    std::chrono::milliseconds replyTimeout{8000};         // send
    std::chrono::milliseconds streamLineTimeout{180000};  // one streamed line, pauses excluded
    std::chrono::milliseconds replySlice{400};            // longest single wait for a line
    std::chrono::milliseconds shortestSlice{50};
    std::chrono::milliseconds statusTimeout{1500};  // the answer to "?"
    std::chrono::milliseconds resetPause{200};      // between 0x18 and "$X"
    std::chrono::milliseconds streamPausePoll{30};  // pause checks between lines
    std::chrono::milliseconds linePausePoll{40};    // pause checks while a line waits
    std::chrono::milliseconds shortestQuery{200};   // a query collects at least this long
    std::chrono::milliseconds queryLineWait{250};
    std::chrono::milliseconds lossRetry{50};  // between empty reads before the link counts lost
};

// One TCP connection to the machine's host and port. Its own I/O thread reads up to 64 KiB at
// a time into a buffer under a lock, takes status reports out of it at once (queued, at most 8,
// and handed to `onStatus`), wakes the callers waiting for a reply line and notices a lost link.
// A caller waiting for its reply reads the socket itself meanwhile (the I/O thread stands
// aside), which saves a thread hand-over on every line of a stream. Command lines go through a
// gate that keeps one in flight, and none goes out while an earlier one still owes its reply
// (see ReplyLedger); real-time commands go past the gate.
class WifiTransport final : public DeviceTransport {
  public:
    // `host` is space-trimmed, `port` clamped to 0...65535.
    WifiTransport(std::string_view host, int port, std::chrono::milliseconds connectTimeout,
                  WifiTimings timings = {});
    // Closes the link without reporting it lost.
    ~WifiTransport() override;
    WifiTransport(const WifiTransport&) = delete;
    WifiTransport& operator=(const WifiTransport&) = delete;

    // Opens the connection; call once. Throws -1 when it is not ready within the connect
    // time-out, -5 with the system's text when it fails ("Connection refused"), -2 when
    // disconnect() closed it meanwhile, CancelledError.
    void connect(const CancelToken& token);

    const std::string& host() const { return host_; }
    std::uint16_t port() const { return port_; }

    // Set them before connect(). `onStatus` gets every status report received, asked for or
    // not, in order, one call at a time, on the thread that read it (the link's own, or a
    // caller's waiting for a reply); `onUnexpectedClose` runs once on the link's own thread when
    // an established link is lost (not after disconnect()). Neither may destroy the link.
    void setOnStatus(std::function<void(const std::string&)> handler);
    // `onDropped` gets the junk the machine let out before a reply (see ReceiveBuffer).
    void setOnDropped(std::function<void(const std::string&)> handler);
    void setOnUnexpectedClose(std::function<void()> handler);

    std::string_view type() const override { return linkkind::kWifi; }
    bool isVirtual() const override { return false; }
    bool connected() const override { return connected_.load(); }

    // Wakes a caller waiting for a reply line, which then fails with -2.
    void disconnect() override;
    std::string send(std::string_view cmd, const CancelToken& token) override;
    std::string query(std::string_view cmd, std::chrono::milliseconds window,
                      std::optional<std::string_view> until, const CancelToken& token) override;
    std::string sendRealtime(std::string_view cmd, const CancelToken& token) override;
    void softReset(const CancelToken& token) override;
    void stream(const std::vector<std::string>& lines, const StreamHooks& hooks,
                const CancelToken& token) override;

    // Writes raw bytes at once, past the command gate (the job runner's bare "?"). Throws -2
    // when the link is not up, -5 when the system refuses the write.
    void write(std::string_view bytes);
    // The next non-empty reply line; -3 after `timeout`, -2 when nothing is buffered and the
    // link is down.
    std::string waitForLine(std::chrono::milliseconds timeout, const CancelToken& token);
    // The oldest queued status report, or the next to arrive within `timeout`; "" when none
    // comes, the link is down or `token` is cancelled. Never fails.
    std::string waitForStatus(std::chrono::milliseconds timeout, const CancelToken& token);
    // Commands blocked behind the one in flight (for tests and diagnostics).
    std::size_t commandsWaiting() const { return gate_.waiting(); }

  private:
    using Clock = std::chrono::steady_clock;

    [[nodiscard]] CancelRegistration wakeOnCancel(const CancelToken& token);
    void ioLoop();
    // Reads what the socket holds and delivers it; one reader at a time, in order. With `wait`,
    // waits up to the socket's receive time-out for bytes to come.
    TcpSocket::ReadStatus readAndDeliver(bool wait);
    void deliver(std::string_view bytes);
    void fireLinkLost();
    std::string nextLine(std::chrono::milliseconds timeout, const CancelToken& token);
    std::string nextStatus(std::chrono::milliseconds timeout, const CancelToken& token);
    // Waits until no earlier line owes its reply (see ReplyLedger), then books `line` as owing
    // one. None when the machine still works on an earlier line after one reply wait: `line`
    // must not go out.
    std::optional<ReplyLedger::Ticket> awaitTurn(std::string_view line, const CancelToken& token);
    // The caller of `ticket` waits no longer: the line owes its reply on.
    void abandon(ReplyLedger::Ticket ticket);
    // Writes the line and waits for the reply that ends it; with `hooks`, a pause holds the
    // deadline back and `isCancelled` ends the wait.
    std::string sendLineAndWait(std::string_view line, std::chrono::milliseconds timeout,
                                const StreamHooks* hooks, const CancelToken& token);
    std::string awaitReply(ReplyLedger::Ticket ticket, std::chrono::milliseconds timeout,
                           const StreamHooks* hooks, const CancelToken& token);
    std::string collectReply(std::string_view line, std::chrono::milliseconds window,
                             std::optional<std::string_view> until, const CancelToken& token);
    void collectLines(std::chrono::milliseconds window, std::optional<std::string_view> until,
                      std::string& collected, const CancelToken& token);

    const std::string host_;
    const std::uint16_t port_;
    const std::chrono::milliseconds connectTimeout_;
    const WifiTimings timings_;

    std::atomic<bool> connected_{false};
    CommandGate gate_;
    CommandGate statusGate_;  // status polls, apart from the lines

    // Guards the buffer, the status queue, the flags and counters below.
    std::mutex mutex_;
    std::condition_variable lineArrived_;
    std::condition_variable statusArrived_;
    std::condition_variable ioWake_;
    std::condition_variable socketIdle_;
    ReceiveBuffer buffer_{timings_.replyTimeout};
    StatusQueue statuses_;
    std::uint64_t receiveCount_ = 0;      // reads that brought bytes; wakes line waiters
    int readingCallers_ = 0;              // callers waiting on the socket for their own reply
    Clock::time_point lastCallerRead_{};  // when the last of them stopped
    bool ioReading_ = false;              // the I/O thread is reading: callers wait for it
    bool suppressClose_ = false;          // disconnect() ran: no loss is reported
    bool linkWasReady_ = false;
    bool lostFired_ = false;
    bool stopReading_ = false;

    std::mutex readMutex_;         // one reader of the socket at a time: bytes stay in order
    std::vector<char> readChunk_;  // under readMutex_

    std::mutex closeHandlerMutex_;
    StatusHandler onStatus_;
    std::function<void()> onUnexpectedClose_;

    std::mutex closeMutex_;   // orders connect's install step and disconnect()
    CancelToken closeToken_;  // cancelled by disconnect(): ends a pending connect
    std::mutex writeMutex_;   // one write at a time, whole, in call order; guards closing
    TcpSocket socket_;
    std::thread ioThread_;
};

}  // namespace pelkor
