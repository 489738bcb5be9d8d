// serial_transport.h - The USB serial link to a machine: port, reader thread, commands, streaming.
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
#include "platform/serial_port.h"

namespace pelkor {

// The link's times; the defaults are the machine's, tests shorten them.
struct SerialTimings {
    std::chrono::milliseconds settle{1500};               // after opening; the banner is dropped
    std::chrono::milliseconds replyTimeout{5000};         // send
    std::chrono::milliseconds streamLineTimeout{180000};  // one streamed line, pauses excluded
    std::chrono::milliseconds statusTimeout{1500};        // the answer to "?"
    std::chrono::milliseconds resetPause{300};            // between 0x18 and "$X"
    std::chrono::milliseconds shortestQuery{200};         // a query collects at least this long
    std::chrono::milliseconds streamPausePoll{30};        // pause checks between and within lines
    std::chrono::milliseconds flagPoll{10};  // how often a waiting line asks `isCancelled`
};

// A GRBL machine on a USB serial device. Its own reader thread cuts what arrives into lines,
// hands status reports to `onStatus` (and keeps the eight newest for "?"), and notices a pulled
// cable. Command lines go through a gate that keeps one in flight, and none goes out while an
// earlier one still owes its reply (see ReplyLedger); real-time bytes pass the gate.
class SerialTransport final : public DeviceTransport {
  public:
    // `path` must be one that listPorts(deviceRoot) returns when connect() runs.
    SerialTransport(std::string path, std::uint32_t baud, bool dtr, SerialTimings timings = {},
                    std::string deviceRoot = "/dev");
    ~SerialTransport() override;
    SerialTransport(const SerialTransport&) = delete;
    SerialTransport& operator=(const SerialTransport&) = delete;

    // The USB serial devices a user may pick, as full paths in ascending order.
    static std::vector<std::string> listPorts(const std::string& deviceRoot = "/dev");

    // Opens and sets up the port, then waits `settle` and drops what the machine said meanwhile.
    // Call once. Throws -10 "Open <path> failed: <system text>", "Serial setup failed",
    // "USB disconnected" (disconnect() meanwhile), or CancelledError; every failure after the
    // port opened closes it again.
    void connect(const CancelToken& token);

    const std::string& path() const { return path_; }
    std::uint32_t baud() const { return baud_; }

    // Set it before connect(): gets every status report, in order, on the reader thread. It
    // may not destroy the link.
    void setOnStatus(std::function<void(const std::string&)> handler);
    // Gets the junk the machine let out before a reply (see ReceiveBuffer).
    void setOnDropped(std::function<void(const std::string&)> handler);

    std::string_view type() const override { return linkkind::kUsb; }
    bool isVirtual() const override { return false; }
    bool connected() const override { return connected_.load(); }

    // A caller waiting for a reply then fails with "USB disconnected".
    void disconnect() override;
    std::string send(std::string_view cmd, const CancelToken& token) override;
    std::string query(std::string_view cmd, std::chrono::milliseconds window,
                      std::optional<std::string_view> until, const CancelToken& token) override;
    std::string sendRealtime(std::string_view cmd, const CancelToken& token) override;
    void softReset(const CancelToken& token) override;
    void stream(const std::vector<std::string>& lines, const StreamHooks& hooks,
                const CancelToken& token) override;

    // Writes raw bytes at once, past the command gate. Throws "USB not connected" and
    // "USB write failed: <system text>".
    void write(std::string_view bytes);

  private:
    using Clock = std::chrono::steady_clock;

    void readLoop();
    void deliver(std::string_view bytes);
    void markLost();
    void closePort();
    [[nodiscard]] CancelRegistration wakeOnCancel(const CancelToken& token);
    // Waits until no earlier line owes its reply (see ReplyLedger), then books `line` as owing
    // one. None when the machine still works on an earlier line after one reply wait: `line`
    // must not go out.
    std::optional<ReplyLedger::Ticket> awaitTurn(std::string_view line, const CancelToken& token);
    // The caller of `ticket` waits no longer: the line owes its reply on.
    void abandon(ReplyLedger::Ticket ticket);
    // Waits for the reply of `ticket`; with `hooks`, `isCancelled` ends the wait and a pause
    // holds the deadline back.
    std::string waitForReply(ReplyLedger::Ticket ticket, std::chrono::milliseconds timeout,
                             const StreamHooks* hooks, const CancelToken& token);
    void collectLines(std::chrono::milliseconds window, std::optional<std::string_view> until,
                      std::string& collected, const CancelToken& token);
    std::string exchange(std::string_view command, std::chrono::milliseconds timeout,
                         const StreamHooks* hooks, const CancelToken& token);

    const std::string path_;
    const std::uint32_t baud_;
    const bool dtr_;
    const SerialTimings timings_;
    const std::string deviceRoot_;

    std::atomic<bool> connected_{false};
    CommandGate gate_;

    // Guards the buffer, the status queue and the flags below.
    std::mutex mutex_;
    std::condition_variable arrived_;  // bytes came, the link was lost or closed, a token fired
    ReceiveBuffer buffer_{timings_.replyTimeout};
    StatusQueue statuses_;
    bool closing_ = false;  // disconnect() ran
    bool opened_ = false;

    StatusHandler onStatus_;

    std::mutex portMutex_;  // one write at a time, whole; guards closing the port
    SerialPort port_;
    std::mutex closeMutex_;  // one closer at a time joins the reader
    std::thread reader_;
    std::atomic<std::thread::id> readerId_{};
    CancelToken closeToken_;  // cancelled by disconnect(): ends a pending connect
};

}  // namespace pelkor
