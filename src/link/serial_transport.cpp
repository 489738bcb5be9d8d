// serial_transport.cpp - The USB serial link to a machine: port, reader thread, commands,
// streaming.
#include "link/serial_transport.h"
#include "link/soft_reset.h"
#include "link/status_handler.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <utility>

#include "link/line_protocol.h"
#include "link/line_text.h"
#include "link/link_errors.h"
#include "link/stream_rule.h"
#include "platform/error.h"
#include "platform/steady_time.h"

namespace pelkor {

namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

constexpr std::size_t kReadSize = 4096;
// Unread replies beyond this are dropped from the front: nobody is asking for them.
constexpr std::size_t kBufferLimit = 1 << 20;

// A hook left unset counts as false.
bool ask(const std::function<bool()>& flag) {
    return flag && flag();
}

// "ok" must be the whole line, while "error" need only begin it, so "error:9" ends a query too.
bool endsQueryWithoutTerminator(std::string_view line) {
    return lowerCased(line) == "ok" || startsWithIgnoringCase(line, "error");
}

}  // namespace

SerialTransport::SerialTransport(std::string path, std::uint32_t baud, bool dtr,
                                 SerialTimings timings, std::string deviceRoot)
    : path_(std::move(path)),
      baud_(baud),
      dtr_(dtr),
      timings_(timings),
      deviceRoot_(std::move(deviceRoot)) {}

SerialTransport::~SerialTransport() {
    // The reader uses this object's members, so it has to be joined before they are destroyed.
    disconnect();
}

std::vector<std::string> SerialTransport::listPorts(const std::string& deviceRoot) {
    return listSerialPorts(deviceRoot);
}

void SerialTransport::setOnStatus(std::function<void(const std::string&)> handler) {
    onStatus_.set(std::move(handler));
}

void SerialTransport::setOnDropped(std::function<void(const std::string&)> handler) {
    std::lock_guard lock(mutex_);
    buffer_.setOnDropped(std::move(handler));
}

// --- Connection -------------------------------------------------------------------------

void SerialTransport::connect(const CancelToken& token) {
    {
        std::lock_guard lock(mutex_);
        // `closing_` and `closeToken_` are not reset after a disconnect, so a second connect could
        // not work on the same object.
        if (opened_) {
            throw std::logic_error("a SerialTransport connects once; make a new one to reconnect");
        }
        opened_ = true;
    }
    // A stored path is outside input: only a device the listing offers is opened.
    const auto ports = listPorts(deviceRoot_);
    if (std::find(ports.begin(), ports.end(), path_) == ports.end()) {
        throw serialError("Open " + path_ + " failed: not a USB serial port");
    }
    SerialPort port;
    try {
        port = SerialPort::open(path_, baud_, dtr_);
    } catch (const SerialPortError& error) {
        // Only a failure to open carries the system's text, and missing permission gets an error
        // of its own so that callers can tell it apart.
        if (error.stage() == SerialPortError::Stage::open) {
            std::string text = "Open " + path_ + " failed: " + error.what();
            if (error.systemCode() == EACCES || error.systemCode() == EPERM) {
                throw serialPermissionError(std::move(text));
            }
            throw serialError(std::move(text));
        }
        throw serialError("Serial setup failed");
    }
    {
        // Where locks nest, the order is `closeMutex_`, `portMutex_`, `mutex_`. disconnect() sets
        // `closing_` before it reaches for the port, so either the check below sees it or
        // closePort() finds the port in place.
        std::lock_guard writing(portMutex_);
        std::lock_guard lock(mutex_);
        if (closing_) {
            throw serialError("USB disconnected");  // `port` closes on the way out
        }
        port_ = std::move(port);
        connected_.store(true);
    }
    {
        // Held over both the check and the start of the thread: a disconnect() running meanwhile
        // is either seen here or waits, and then finds a reader it can join.
        std::lock_guard closing(closeMutex_);
        {
            std::lock_guard lock(mutex_);
            if (closing_) {
                throw serialError("USB disconnected");  // disconnect() has closed the port
            }
        }
        reader_ = std::thread([this] {
            // The reader records its own id before it reads, so a handler called from this thread
            // is recognised in closePort() and sendRealtime().
            readerId_.store(std::this_thread::get_id());
            readLoop();
        });
    }

    // Either the caller's cancellation or disconnect() ends the settling pause.
    CancelToken attempt;
    auto fromCaller = token.onCancel([attempt] { attempt.cancel(); });
    auto fromClose = closeToken_.onCancel([attempt] { attempt.cancel(); });
    try {
        systemSteadyTime().sleepFor(timings_.settle, attempt);
    } catch (const CancelledError&) {
        // Joins the reader and closes the port before the error leaves, as connect() promises.
        // When both sides cancelled, the caller's cancellation is the one reported.
        disconnect();
        if (token.cancelled()) {
            throw;
        }
        throw serialError("USB disconnected");
    }
    // A pulled cable does not cancel the pause; it only clears `connected_`, so that is looked at
    // once the pause is over.
    if (!connected_.load()) {
        disconnect();
        throw serialError("USB disconnected");
    }
    // The start-up banner and anything else said during the pause answers nothing.
    std::lock_guard lock(mutex_);
    buffer_.clear();
    statuses_.clear();
}

void SerialTransport::disconnect() {
    {
        // The flag is set before anyone is woken: waiters and the reader look at `closing_` when
        // they wake, and would otherwise go back to waiting.
        std::lock_guard lock(mutex_);
        closing_ = true;
        connected_.store(false);
        buffer_.clear();
    }
    arrived_.notify_all();
    closeToken_.cancel();
    closePort();
}

void SerialTransport::closePort() {
    {
        std::lock_guard writing(portMutex_);
        port_.wake();
    }
    // A thread cannot join itself. The reader has been woken and leaves its loop through
    // `closing_` after the handler returns.
    if (readerId_.load() == std::this_thread::get_id()) {
        return;  // called from the status handler: the owner's disconnect or destructor closes
    }
    std::lock_guard closing(closeMutex_);
    // Not joinable when connect() never started a reader or an earlier closer has already joined
    // it.
    if (reader_.joinable()) {
        reader_.join();
    }
    // Taken only after the join: the reader may be in markLost(), which needs this mutex, and
    // joining while holding it would deadlock.
    std::lock_guard writing(portMutex_);
    port_.close();
}

void SerialTransport::readLoop() {
    std::vector<char> chunk(kReadSize);
    while (true) {
        // Read without `portMutex_`, so that writes can go out while the reader waits. Other
        // threads must therefore not close or replace `port_` while the reader runs.
        auto result = port_.read(chunk.data(), chunk.size(), -1ms);
        switch (result.status) {
            case SerialPort::ReadStatus::data:
                deliver(std::string_view(chunk.data(), result.count));
                break;
            case SerialPort::ReadStatus::nothing:
                break;
            case SerialPort::ReadStatus::woken: {
                std::lock_guard lock(mutex_);
                // A wake without `closing_` means nothing, and reading goes on.
                if (closing_) {
                    return;
                }
                break;
            }
            case SerialPort::ReadStatus::ended:
            case SerialPort::ReadStatus::failed:
                markLost();
                return;
        }
    }
}

void SerialTransport::markLost() {
    {
        // The flag is atomic, yet it changes under the mutex: a waiter tests it under the same
        // lock before it sleeps, so the notify cannot fall between test and sleep.
        std::lock_guard lock(mutex_);
        connected_.store(false);
    }
    arrived_.notify_all();
    // Let go of the device at once: a node still held open makes the system give the replugged
    // adapter another name. The reader is done, so nothing reads the descriptor any more.
    std::lock_guard writing(portMutex_);
    // The mutex waits for a write in progress, which is told through its callback that the link is
    // gone.
    port_.close();
}

void SerialTransport::deliver(std::string_view bytes) {
    std::vector<std::string> reports;
    {
        std::lock_guard lock(mutex_);
        reports = buffer_.appendBounded(bytes, kBufferLimit);
        if (!reports.empty()) {
            statuses_.add(reports);
        }
    }
    // Waiters are woken before the handler runs, so a slow handler does not delay a reply from the
    // same chunk. The handler is called without `mutex_`, which lets it use the link.
    arrived_.notify_all();
    if (reports.empty()) {
        return;
    }
    onStatus_.deliver(reports);
    {
        std::lock_guard lock(mutex_);
        statuses_.told();
    }
    // sendRealtime() waits without a deadline while a report is being told, and this second notify
    // is what ends that wait.
    arrived_.notify_all();
}

// --- Waiting ----------------------------------------------------------------------------

CancelRegistration SerialTransport::wakeOnCancel(const CancelToken& token) {
    return wakeWaitersOnCancel(token, mutex_, arrived_);
}

std::optional<ReplyLedger::Ticket> SerialTransport::awaitTurn(std::string_view line,
                                                              const CancelToken& token) {
    const auto limit = Clock::now() + timings_.replyTimeout;
    std::unique_lock lock(mutex_);
    while (true) {
        token.throwIfCancelled();
        if (closing_ || !connected_.load()) {
            throw serialError("USB not connected");
        }
        const SteadyTime::Duration now = systemSteadyTime().now();
        if (!buffer_.owesEarlier(now)) {
            // Booked under the same lock as the check, and before the caller writes, so that even
            // an immediate reply finds its line in the ledger.
            return buffer_.expect(line);
        }
        // Nothing has been booked here, so the caller has no ticket to give up.
        if (Clock::now() >= limit) {
            return std::nullopt;
        }
        auto wakeAt = limit;
        if (const auto due = buffer_.replies().writeOffAt()) {
            // No notify announces a write-off, so the wait has to end by itself when one is due.
            // Only the time remaining is carried from one clock to the other, and it is rounded
            // up: 1.2 ms left becomes 2 ms, since waking early would find the line still owed.
            wakeAt = std::min(wakeAt, Clock::now() + std::chrono::ceil<milliseconds>(*due - now));
        }
        arrived_.wait_until(lock, wakeAt);
    }
}

// Takes `mutex_`, so it must not be called with that lock held. In exchange() and query() the
// booking guard calls it after the waiting functions have released theirs.
void SerialTransport::abandon(ReplyLedger::Ticket ticket) {
    std::lock_guard lock(mutex_);
    buffer_.replies().giveUp(ticket, systemSteadyTime().now());
}

std::string SerialTransport::waitForReply(ReplyLedger::Ticket ticket, milliseconds timeout,
                                          const StreamHooks* hooks, const CancelToken& token) {
    auto deadline = Clock::now() + timeout;
    std::unique_lock lock(mutex_);
    while (true) {
        if (hooks != nullptr) {
            // The job runner's flags are read without the link's lock.
            lock.unlock();
            // Bytes may arrive while the lock is open. Nothing is missed, because the buffer is
            // read after locking again and before any sleep.
            const bool cancelled = ask(hooks->isCancelled);
            const bool paused = !cancelled && ask(hooks->isPaused);
            lock.lock();
            if (cancelled) {
                throw CancelledError();
            }
            // With a 180 s timeout, a pause that begins after 170 s still leaves the full 180 s
            // once it ends.
            if (paused) {
                // A line held back by a feed hold cannot time out; its full time runs after.
                deadline = Clock::now() + timeout;
            }
        }
        token.throwIfCancelled();
        if (closing_) {
            throw serialError("USB disconnected");
        }
        // Each line is routed first, which may pay a booked line, and then the ticket is tried.
        // Reading stops at the caller's own reply, and later lines stay in the buffer for the next
        // reader.
        while (auto line = buffer_.takeLine()) {
            buffer_.route(*line);
            if (std::optional<std::string> own = buffer_.replies().take(ticket)) {
                return std::move(*own);
            }
            // Mid-job the banner says the machine restarted and lost the job.
            if (hooks != nullptr && isStartupBanner(*line)) {
                throw machineRestartedError(*line);
            }
            // Banners at other times, messages, echoes and late replies end nothing.
        }
        // Tested only after the buffer is empty, so a reply that arrived just before the cable was
        // pulled still counts.
        if (!connected_.load()) {
            throw serialError("USB disconnected");
        }
        const auto now = Clock::now();
        // Under the same lock the line either hands over a reply or turns into an owed one. The
        // guard's later abandon() then finds nothing awaited and changes nothing.
        if (now >= deadline) {
            if (std::optional<std::string> own =
                    buffer_.replies().giveUp(ticket, systemSteadyTime().now())) {
                return std::move(*own);
            }
            throw serialError("Response timed out");
        }
        // Nobody notifies when a hook's flag changes, so a streamed line wakes every `flagPoll` to
        // ask. A plain command sleeps through to its deadline.
        auto wakeAt = hooks != nullptr ? std::min(deadline, now + timings_.flagPoll) : deadline;
        arrived_.wait_until(lock, wakeAt);
    }
}

// --- Commands ---------------------------------------------------------------------------

void SerialTransport::write(std::string_view bytes) {
    // Tested first without the lock, so that a dead link fails at once instead of queueing behind
    // another write. It is tested again below because the link may drop during that wait.
    if (!connected_.load()) {
        throw serialError("USB not connected");
    }
    std::lock_guard writing(portMutex_);
    if (!connected_.load() || !port_.valid()) {
        throw serialError("USB not connected");
    }
    try {
        port_.writeAll(bytes, [this] { return connected_.load(); });
    } catch (const SerialPortError& error) {
        throw serialError(std::string("USB write failed: ") + error.what());
    }
    // A write broken off because the link went must not pass for a complete one.
    if (!connected_.load()) {
        throw serialError("USB disconnected");
    }
}

std::string SerialTransport::exchange(std::string_view command, milliseconds timeout,
                                      const StreamHooks* hooks, const CancelToken& token) {
    // The turn comes before the write: a line sent while an older one still owes could receive the
    // older one's reply.
    const std::optional<ReplyLedger::Ticket> ticket = awaitTurn(command, token);
    if (!ticket) {
        throw serialError("Response timed out");  // the machine still works on an earlier line
    }
    // Cancelled or failed, the line may be out: the machine answers it all the same.
    BookedLine booked([this, t = *ticket] { abandon(t); });
    std::string bytes(command);
    bytes.push_back('\n');
    write(bytes);
    // On success the ticket is already taken when the guard gives it up, which then does nothing.
    // On an error the line is owed on, unless a reset has forgiven it.
    return waitForReply(*ticket, timeout, hooks, token);
}

std::string SerialTransport::send(std::string_view cmd, const CancelToken& token) {
    std::string_view text = trimmed(cmd);
    if (text.empty()) {
        // A blank command is answered here and never reaches the machine.
        return "ok";
    }
    // A line end inside the text would make two lines, and two replies, out of one booking.
    ensureOneLine(text);
    CommandGate::Hold hold(gate_);
    // The wait for the gate may have been long, so a cancellation during it is caught before
    // anything is written.
    token.throwIfCancelled();
    // Lives until the exchange is over, so that a cancellation ends the waits inside at once
    // rather than at their deadline.
    auto wake = wakeOnCancel(token);
    return exchange(text, timings_.replyTimeout, nullptr, token);
}

std::string SerialTransport::query(std::string_view cmd, milliseconds window,
                                   std::optional<std::string_view> until,
                                   const CancelToken& token) {
    std::string_view text = trimmed(cmd);
    ensureOneLine(text);
    CommandGate::Hold hold(gate_);
    token.throwIfCancelled();
    auto wake = wakeOnCancel(token);
    const std::optional<ReplyLedger::Ticket> ticket = awaitTurn(text, token);
    if (!ticket) {
        return "";  // the machine still works on an earlier line: nothing was asked
    }
    // A reply that has not come within the window is owed all the same.
    BookedLine booked([this, t = *ticket] { abandon(t); });
    std::string bytes(text);
    bytes.push_back('\n');  // an empty command still goes out as a bare line end
    write(bytes);
    std::string collected;
    // The ticket's reply is not taken here: route() pays it while its text is collected as a line.
    // The guard then clears the answered ticket, or leaves it owed if no reply came.
    collectLines(window, until, collected, token);
    return collected;
}

void SerialTransport::collectLines(milliseconds window, std::optional<std::string_view> until,
                                   std::string& collected, const CancelToken& token) {
    bool first = true;
    // With the default times, a window of 50 ms is stretched to 200 ms.
    const auto deadline = Clock::now() + std::max(window, timings_.shortestQuery);
    std::unique_lock lock(mutex_);
    while (true) {
        token.throwIfCancelled();
        while (auto line = buffer_.takeLine()) {
            // Every line that is not empty has to pass route(), or the ledger would miss a reply.
            // One that settles an earlier line is kept out of this query's text.
            if (line->empty() || buffer_.route(*line) == ReplyLedger::Payee::earlier) {
                continue;
            }
            if (!first) {
                collected += '\n';
            }
            collected += *line;
            first = false;
            // Given a terminator, an "ok" or "error" ends nothing unless it contains it. An empty
            // terminator never matches, so lines are collected until the time is up.
            const bool done = until ? (!until->empty() && line->find(*until) != std::string::npos)
                                    : endsQueryWithoutTerminator(*line);
            if (done) {
                return;
            }
        }
        // Running out of time is no error; nor is a lost link, after which nothing can come.
        if (Clock::now() >= deadline || !connected_.load() || closing_) {
            return;
        }
        arrived_.wait_until(lock, deadline);
    }
}

std::string SerialTransport::sendRealtime(std::string_view cmd, const CancelToken& token) {
    if (cmd != realtime::kStatus) {
        write(realtimeWireBytes(cmd));
        if (cmd == realtime::kSoftReset) {
            // Only after the write: if it throws, the reset may not have gone out and the lines go
            // on owing.
            std::lock_guard lock(mutex_);
            buffer_.replies().forgive();
        }
        return "";
    }
    {
        std::lock_guard lock(mutex_);
        // Cleared before the "?" is written; done afterwards, it could throw away the answer
        // itself.
        statuses_.clear();  // only a report that answers this query counts
    }
    auto wake = wakeOnCancel(token);
    write(realtime::kStatus);
    const auto deadline = Clock::now() + timings_.statusTimeout;
    std::unique_lock lock(mutex_);
    while (true) {
        token.throwIfCancelled();
        if (std::optional<std::string> report = statuses_.take()) {
            return std::move(*report);
        }
        // A report that came in time is the answer even while its listener is still being
        // told; on the thread that tells it, waiting for that would never end.
        const bool telling =
            readerId_.load() != std::this_thread::get_id() && statuses_.beingTold();
        // A lost link ends the wait even while a report is being told; a passed deadline does not.
        if ((Clock::now() >= deadline && !telling) || !connected_.load()) {
            return "";
        }
        if (telling) {
            arrived_.wait(lock);
        } else {
            arrived_.wait_until(lock, deadline);
        }
    }
}

void SerialTransport::softReset(const CancelToken& token) {
    resetThenUnlock(*this, systemSteadyTime(), timings_.resetPause, token);
}

void SerialTransport::stream(const std::vector<std::string>& lines, const StreamHooks& hooks,
                             const CancelToken& token) {
    // One registration serves the whole job, while the gate is taken anew for each line.
    auto wake = wakeOnCancel(token);
    StreamRuleValues values{.pauseInterval = timings_.streamPausePoll,
                            .examineReplies = true,
                            .stopCode = linkerr::kUsb};
    runStreamRule(lines, hooks, token, values, systemSteadyTime(),
                  [&](std::string_view entry) -> std::string {
                      std::string_view text = trimmed(entry);
                      if (text.empty()) {
                          // A blank line counts as answered without being sent, because no reply
                          // of its own would be booked for it.
                          return "ok";
                      }
                      // Held for one line only, so another thread's send() or query() can go out
                      // between two lines of a job.
                      CommandGate::Hold hold(gate_);
                      token.throwIfCancelled();
                      // Passing the hooks on lets a cancellation end the wait within a line, and
                      // keeps a pause from using up that line's time.
                      return exchange(text, timings_.streamLineTimeout, &hooks, token);
                  });
}

}  // namespace pelkor
