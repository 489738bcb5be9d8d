// ble_hub.h - The program's one Bluetooth LE central: scan, Nordic UART connection, reply lines.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "link/device_transport.h"
#include "link/receive_buffer.h"
#include "link/status_handler.h"
#include "link/status_queue.h"
#include "model/device/ble_scan_device.h"
#include "platform/ble_central.h"
#include "platform/error.h"
#include "platform/executor.h"
#include "platform/steady_time.h"

namespace pelkor {

// The Nordic UART service and its two characteristics.
namespace nus {
inline constexpr std::string_view kService = "6E400001-B5A3-F393-E0A9-E50E24DCCA9E";
inline constexpr std::string_view kWrite =
    "6E400002-B5A3-F393-E0A9-E50E24DCCA9E";  // to the machine
inline constexpr std::string_view kNotify = "6E400003-B5A3-F393-E0A9-E50E24DCCA9E";  // from it
}  // namespace nus

struct BleTimings {
    std::chrono::milliseconds connectTimeout{12000};  // connection, discovery and notifications
    std::chrono::milliseconds replyTimeout{
        8000};                                  // a command's; a line owed is written off after it
    std::chrono::milliseconds writePause{12};   // after each write without response
    std::chrono::milliseconds linePoll{20};     // a wait's step on a time that is not real
    std::chrono::milliseconds replySlice{400};  // longest single wait for a reply line
    std::chrono::milliseconds shortestSlice{50};
    std::chrono::milliseconds statusTimeout{1500};  // the answer to "?"
    std::chrono::milliseconds queryLineWait{200};
    std::chrono::milliseconds pausePoll{40};        // pause checks while a streamed line waits
    std::chrono::milliseconds handshakeWait{1500};  // each step of the GRBL handshake
};

// Scans for peripherals and ranks them, connects to one through the Nordic UART service, turns
// its notifications into lines and writes commands to it, over the platform's central (a
// QtBluetooth one in the program, a fake in tests). The hub outlives the link objects that use
// it; one peripheral is connected at a time.
//
// A peripheral without the Nordic UART service and both its characteristics is connected only
// through a service that offers a writable and a notifiable characteristic, and only when it
// then answers like GRBL; no other device is ever written to.
//
// Every call blocks its thread and is safe from any thread; the central's events arrive on its
// own thread. Waits and pauses run on `time`: on the system's time a wait ends as soon as a line
// arrives; on a test's manual time it moves the time on in steps of `linePoll`. The connect
// time-out runs on `mainExecutor`.
class BleHub final : private BleCentralEvents {
  public:
    using ScanUpdate = std::function<void(const std::vector<BleScanDevice>&)>;

    BleHub(std::shared_ptr<BleCentral> central, Executor& mainExecutor,
           const SteadyTime& time = systemSteadyTime(), BleTimings timings = {});
    ~BleHub() override;
    BleHub(const BleHub&) = delete;
    BleHub& operator=(const BleHub&) = delete;

    // The process's hub, which the program installs at start-up (and takes away, with nullptr,
    // before it destroys it). Throws std::logic_error when none is installed.
    static BleHub& shared();
    static void installShared(BleHub* hub);

    // Scans for `period`, calls `onUpdate` on the central's thread with the ranked list after
    // every change, and returns the final list, highest rank first. Cancelling `token` ends the
    // scan early without an error. A scan started while the radio is off begins when it comes on.
    std::vector<BleScanDevice> scan(std::chrono::milliseconds period, ScanUpdate onUpdate,
                                    const CancelToken& token);
    // Stops the scan and drops its update function; a running scan() returns at its end.
    void stopScan();

    // Connects to the peripheral `id` (an address or UUID text) and sets up its UART
    // characteristics and notifications within 12 s. Throws -10 "Device not found", -11
    // "Connection failed. Move closer and retry.", -12 "Cancelled" (disconnect() or a newer
    // connect meanwhile) or "BLE disconnected", -13 with the stack's text, -14 "NUS
    // characteristics missing" or "Notify failed", CancelledError.
    void connect(std::string_view id, const CancelToken& token);
    // Drops the connection; a pending connect fails with -12 "Cancelled", a pending
    // acknowledged write with -12 "BLE disconnected". Waits for lines run on to their deadlines.
    void disconnect();

    bool connected() const { return connected_.load(); }
    // The identifier of the current peripheral; empty after disconnect().
    std::string peripheralId() const;
    // Why Bluetooth cannot work here, in the stack's words; empty when it can.
    std::string bluetoothProblem() const { return central_->problem(); }
    const SteadyTime& time() const { return time_; }

    // Gets every status report of the connected machine, on the central's thread. It may not
    // destroy the hub.
    void setOnStatus(std::function<void(const std::string&)> handler);
    // Gets the junk the machine let out before a reply (see ReceiveBuffer).
    void setOnDropped(std::function<void(const std::string&)> handler);

    // Writes the text's bytes (a real-time character from U+0080 to U+00FF as its one byte),
    // split to the connection's largest write: without response, with a 12 ms pause after each
    // piece; otherwise each piece waits for its confirmation. Throws -2 "BLE is disconnected;
    // reconnect and try again", -12 "BLE disconnected", -13, CancelledError.
    void writeUtf8(std::string_view text, const CancelToken& token);
    // One command line and the line that ends it ("ok", "error...", "ALARM..."); "ok" for an
    // empty command. Throws -3 "Device response timed out" after `timeout`, and write failures.
    std::string send(std::string_view cmd, std::chrono::milliseconds timeout,
                     const CancelToken& token);
    // One line of a stream: like send, but `isCancelled` ends the wait and while `isPaused`
    // holds the deadline is pushed back.
    std::string sendAndWait(std::string_view line, std::chrono::milliseconds timeout,
                            const StreamHooks& hooks, const CancelToken& token);
    // One command and the lines received within `window` (each followed by "\n"), up to a line
    // holding `until` (ignoring case) or the "ok" that closes an SD-card listing.
    std::string query(std::string_view cmd, std::chrono::milliseconds window,
                      std::optional<std::string_view> until, const CancelToken& token);
    // Writes a real-time command as given. For "?" returns the next status report, waited for
    // up to 1.5 s ("" when none comes); other lines stay for the command that awaits them.
    std::string sendRealtime(std::string_view cmd, const CancelToken& token);
    // The oldest received line that is not a status report, waiting up to `timeout`.
    std::optional<std::string> waitLine(std::chrono::milliseconds timeout,
                                        const CancelToken& token);
    // Takes the received text that no line end has finished yet.
    std::string drainRxBuffer();
    // The job runner's bare status query: "?" written without response, not waited for, when
    // the link is up and the characteristic allows it. False when nothing was written.
    bool writeStatusQueryUnacknowledged();

  private:
    struct Attempt;
    struct WriteWait;
    struct Lifetime;

    // The central's events.
    void onPoweredOn() override;
    void onDiscovered(const BleAdvertisement& advertisement) override;
    void onConnected(const std::string& id) override;
    void onConnectFailed(const std::string& id, const BleStackError& error) override;
    void onDisconnected(const std::string& id, const BleStackError& error) override;
    void onServicesDiscovered(const std::string& id, const std::vector<std::string>& services,
                              const BleStackError& error) override;
    void onCharacteristicsDiscovered(const std::string& id, const std::string& service,
                                     const std::vector<BleCharacteristic>& characteristics,
                                     const BleStackError& error) override;
    void onNotifyEnabled(const std::string& id, const std::string& characteristic,
                         const BleStackError& error) override;
    void onWritten(const std::string& id, const std::string& characteristic,
                   const BleStackError& error) override;
    void onValue(const std::string& id, const std::string& characteristic,
                 std::string_view bytes) override;

    // The pending attempt for `id`, or none (under mutex_).
    std::shared_ptr<Attempt> attemptFor(const std::string& id) const;
    // Completes `attempt` once; false when it was already complete or is not the current one.
    bool completeAttempt(const std::shared_ptr<Attempt>& attempt, std::optional<Error> error);
    void completeWrite(const std::shared_ptr<WriteWait>& wait, std::optional<Error> error);
    void connectTimedOut(const std::shared_ptr<Attempt>& attempt);
    void discoverNextCandidate(const std::shared_ptr<Attempt>& attempt);
    // Whether the newly connected machine answers like GRBL.
    bool answersLikeGrbl(const CancelToken& token);
    std::vector<BleScanDevice> rankedLocked() const;

    [[nodiscard]] CancelRegistration wakeOnCancel(const CancelToken& token);
    // Sleeps up to `span` under `lock`, less when something arrives (on the system's time).
    void nap(std::unique_lock<std::mutex>& lock, SteadyTime::Duration span,
             const CancelToken& token);
    std::optional<std::string> takeLineLocked();
    // Waits until no earlier line owes its reply (see ReplyLedger), then books `line` as owing
    // one. None when the machine still works on an earlier line after one reply wait: `line`
    // must not go out.
    std::optional<ReplyLedger::Ticket> awaitTurn(std::string_view line, const CancelToken& token);
    // The caller of `ticket` waits no longer: the line owes its reply on.
    void abandon(ReplyLedger::Ticket ticket);
    std::string awaitReply(ReplyLedger::Ticket ticket, std::chrono::milliseconds timeout,
                           const StreamHooks* hooks, const CancelToken& token);
    std::string writeLineAndAwait(std::string_view cmd, std::chrono::milliseconds timeout,
                                  const StreamHooks* hooks, const CancelToken& token);
    void collectLines(std::chrono::milliseconds window, std::optional<std::string_view> until,
                      std::string& collected, const CancelToken& token);

    const std::shared_ptr<BleCentral> central_;
    Executor& executor_;
    const SteadyTime& time_;
    const BleTimings timings_;
    const bool realTime_;
    std::shared_ptr<Lifetime> life_;

    std::atomic<bool> connected_{false};

    // Guards everything below.
    mutable std::mutex mutex_;
    std::condition_variable changed_;  // a line, a report, a completion or a cancellation
    std::set<std::string> seen_;       // every peripheral any scan reported
    std::map<std::string, BleScanDevice> found_;  // the current scan's results
    ScanUpdate scanCallback_;
    bool scanning_ = false;
    std::uint64_t scanGeneration_ = 0;
    std::string peripheral_;
    std::string service_;
    std::optional<BleCharacteristic> writeChar_;
    std::optional<BleCharacteristic> notifyChar_;
    ReceiveBuffer buffer_{timings_.replyTimeout};
    StatusQueue statuses_;
    std::shared_ptr<Attempt> attempt_;
    std::shared_ptr<WriteWait> writeWait_;

    std::mutex writeMutex_;  // one write at a time, its pieces together
    StatusHandler onStatus_;
};

}  // namespace pelkor
