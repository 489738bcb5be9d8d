// wifi_transport.cpp - The raw TCP link to a machine on Wi-Fi: connection, receiving, commands.
#include "link/wifi_transport.h"
#include "link/soft_reset.h"
#include "link/status_handler.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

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

constexpr std::size_t kReadSize = 65536;
// Unread reply text kept at most, so a peer that never ends a line cannot grow memory.
constexpr std::size_t kBufferLimit = 1 << 20;
constexpr int kEmptyReadsUntilLost = 3;
// The I/O thread keeps off the socket until callers have not read it for this long.
constexpr auto kStandAside = 5ms;
// A caller reading the socket looks at its token at least this often.
constexpr auto kCallerReadSlice = 50ms;

// The link whose socket this thread is reading (and whose status handler it may be running).
thread_local const void* readingLink = nullptr;

class ReadingScope {
  public:
    explicit ReadingScope(const void* link) { readingLink = link; }
    ~ReadingScope() { readingLink = nullptr; }
    ReadingScope(const ReadingScope&) = delete;
    ReadingScope& operator=(const ReadingScope&) = delete;
};

std::uint16_t clampPort(int port) {
    return static_cast<std::uint16_t>(std::clamp(port, 0, 65535));
}

std::string withLineEnd(std::string_view line) {
    std::string bytes(line);
    if (bytes.empty() || bytes.back() != '\n') {
        bytes.push_back('\n');
    }
    return bytes;
}

}  // namespace

WifiTransport::WifiTransport(std::string_view host, int port, milliseconds connectTimeout,
                             WifiTimings timings)
    : host_(spaceTrimmed(host)),
      port_(clampPort(port)),
      connectTimeout_(connectTimeout),
      timings_(timings),
      readChunk_(kReadSize) {}

WifiTransport::~WifiTransport() {
    disconnect();
}

void WifiTransport::setOnStatus(std::function<void(const std::string&)> handler) {
    onStatus_.set(std::move(handler));
}

void WifiTransport::setOnDropped(std::function<void(const std::string&)> handler) {
    std::lock_guard lock(mutex_);
    buffer_.setOnDropped(std::move(handler));
}

void WifiTransport::setOnUnexpectedClose(std::function<void()> handler) {
    std::lock_guard lock(closeHandlerMutex_);
    onUnexpectedClose_ = std::move(handler);
}

// --- Connection -------------------------------------------------------------------------

void WifiTransport::connect(const CancelToken& token) {
    if (ioThread_.joinable() || socket_.valid()) {
        throw std::logic_error("a WifiTransport connects once; make a new one to reconnect");
    }
    {
        std::lock_guard lock(mutex_);
        linkWasReady_ = false;
        lostFired_ = false;
    }
    connected_.store(false);
    // Either the caller's cancellation or disconnect() ends the wait.
    CancelToken attempt;
    auto fromCaller = token.onCancel([attempt] { attempt.cancel(); });
    auto fromClose = closeToken_.onCancel([attempt] { attempt.cancel(); });

    std::optional<TcpSocket> socket;
    try {
        socket = TcpSocket::connect(host_, port_, connectTimeout_, attempt);
    } catch (const SocketError& error) {
        throw networkError(error.what());
    } catch (const CancelledError&) {
        if (token.cancelled()) {
            throw;
        }
        throw notConnectedError();
    }
    if (!socket) {
        throw connectTimeoutError(host_, port_);
    }

    std::lock_guard closing(closeMutex_);
    {
        std::lock_guard lock(mutex_);
        if (suppressClose_) {
            throw notConnectedError();
        }
        linkWasReady_ = true;
    }
    socket->setReceiveTimeout(kCallerReadSlice);
    {
        std::lock_guard writing(writeMutex_);
        socket_ = std::move(*socket);
    }
    connected_.store(true);
    ioThread_ = std::thread([this] { ioLoop(); });
}

void WifiTransport::disconnect() {
    std::lock_guard closing(closeMutex_);
    {
        std::lock_guard lock(mutex_);
        suppressClose_ = true;
        stopReading_ = true;
        connected_.store(false);
        buffer_.clear();
    }
    closeToken_.cancel();
    ioWake_.notify_all();
    lineArrived_.notify_all();
    // Wakes every thread waiting on the socket and any blocked writer; the descriptor stays
    // open until all of them are out.
    socket_.shutdown();
    if (readingLink == this || ioThread_.get_id() == std::this_thread::get_id()) {
        return;  // called from a handler: the owner's disconnect or destructor closes
    }
    if (ioThread_.joinable()) {
        ioThread_.join();
    }
    {
        std::unique_lock lock(mutex_);
        socketIdle_.wait(lock, [this] { return readingCallers_ == 0; });
    }
    std::lock_guard writing(writeMutex_);
    socket_.close();
}

void WifiTransport::ioLoop() {
    int emptyReads = 0;
    while (true) {
        {
            // While callers take their replies straight from the socket (a stream), keep off
            // it, or every reply would wake this thread too; what they leave is read after.
            std::unique_lock lock(mutex_);
            while (!stopReading_ &&
                   (readingCallers_ > 0 || Clock::now() - lastCallerRead_ < kStandAside)) {
                ioWake_.wait_for(lock, kStandAside);
            }
            if (stopReading_) {
                return;
            }
        }
        socket_.waitReadable(-1ms);
        {
            std::lock_guard lock(mutex_);
            if (stopReading_) {
                return;
            }
            if (readingCallers_ > 0) {
                continue;  // a caller came while this thread waited: it reads
            }
            ioReading_ = true;
        }
        TcpSocket::ReadStatus status = readAndDeliver(false);
        {
            std::lock_guard lock(mutex_);
            ioReading_ = false;
        }
        lineArrived_.notify_all();
        if (status == TcpSocket::ReadStatus::nothing) {
            continue;
        }
        if (status == TcpSocket::ReadStatus::data) {
            emptyReads = 0;
            if (!connected_.load()) {
                return;
            }
            continue;
        }
        // The peer ended the stream or the read failed: three in a row, 50 ms apart, and the
        // link is lost.
        if (++emptyReads >= kEmptyReadsUntilLost) {
            fireLinkLost();
            return;
        }
        std::unique_lock lock(mutex_);
        if (ioWake_.wait_for(lock, timings_.lossRetry, [this] { return stopReading_; })) {
            return;
        }
    }
}

TcpSocket::ReadStatus WifiTransport::readAndDeliver(bool wait) {
    std::lock_guard reading(readMutex_);
    ReadingScope scope(this);
    auto [status, count] = wait ? socket_.receiveWaiting(readChunk_.data(), readChunk_.size())
                                : socket_.receive(readChunk_.data(), readChunk_.size());
    if (status == TcpSocket::ReadStatus::data) {
        deliver(std::string_view(readChunk_.data(), count));
    }
    return status;
}

void WifiTransport::deliver(std::string_view bytes) {
    std::vector<std::string> reports;
    {
        std::lock_guard lock(mutex_);
        reports = buffer_.appendBounded(bytes, kBufferLimit);
        ++receiveCount_;
        if (!reports.empty()) {
            statuses_.add(reports);
        }
    }
    lineArrived_.notify_all();
    if (reports.empty()) {
        return;
    }
    onStatus_.deliver(reports);
    {
        std::lock_guard lock(mutex_);
        statuses_.told();
    }
    statusArrived_.notify_all();
}

void WifiTransport::fireLinkLost() {
    {
        std::lock_guard lock(mutex_);
        if (!linkWasReady_ || suppressClose_ || lostFired_) {
            return;
        }
        lostFired_ = true;
        connected_.store(false);
    }
    std::function<void()> handler;
    {
        std::lock_guard lock(closeHandlerMutex_);
        handler = onUnexpectedClose_;
    }
    if (handler) {
        handler();
    }
}

// --- Waiting ----------------------------------------------------------------------------

CancelRegistration WifiTransport::wakeOnCancel(const CancelToken& token) {
    return wakeWaitersOnCancel(token, mutex_, lineArrived_, statusArrived_);
}

std::string WifiTransport::waitForLine(milliseconds timeout, const CancelToken& token) {
    auto wake = wakeOnCancel(token);
    return nextLine(timeout, token);
}

std::string WifiTransport::nextLine(milliseconds timeout, const CancelToken& token) {
    const auto deadline = Clock::now() + timeout;
    bool readSocket = true;  // until the stream ends under this wait
    std::unique_lock lock(mutex_);
    while (true) {
        if (token.cancelled()) {
            throw CancelledError();
        }
        if (auto line = buffer_.takeLine()) {
            if (!line->empty()) {
                return std::move(*line);
            }
            continue;  // the LF of a CR LF pair, or an undecodable line
        }
        if (!connected_.load()) {
            throw notConnectedError();
        }
        const auto now = Clock::now();
        if (now >= deadline) {
            throw responseTimedOutError();
        }
        if (readSocket && !ioReading_ && !suppressClose_) {
            // Read for ourselves: the reply reaches this thread without a hand-over. The read
            // waits at most kCallerReadSlice, so the deadline may pass by up to that much.
            ++readingCallers_;
            lock.unlock();
            auto status = readAndDeliver(true);
            lock.lock();
            if (--readingCallers_ == 0) {
                lastCallerRead_ = Clock::now();
                socketIdle_.notify_all();
            }
            // At the end of the stream the I/O thread counts the loss; wait for the time.
            readSocket =
                status == TcpSocket::ReadStatus::data || status == TcpSocket::ReadStatus::nothing;
            continue;
        }
        // A loss does not wake the waiter: it finds the link down when its time is up.
        const std::uint64_t seen = receiveCount_;
        lineArrived_.wait_until(lock, deadline, [&] {
            return receiveCount_ != seen || suppressClose_ || token.cancelled() ||
                   (readSocket && !ioReading_);
        });
    }
}

std::string WifiTransport::waitForStatus(milliseconds timeout, const CancelToken& token) {
    auto wake = wakeOnCancel(token);
    return nextStatus(timeout, token);
}

std::string WifiTransport::nextStatus(milliseconds timeout, const CancelToken& token) {
    const auto deadline = Clock::now() + timeout;
    // A report that came in time is the answer even while its listener is still being told;
    // on the thread that tells it, waiting for that would never end.
    const bool mayAwaitTelling = readingLink != this;
    std::unique_lock lock(mutex_);
    while (true) {
        if (std::optional<std::string> report = statuses_.take()) {
            return std::move(*report);
        }
        const bool telling = mayAwaitTelling && statuses_.beingTold();
        if (!connected_.load() || token.cancelled() || (Clock::now() >= deadline && !telling)) {
            return "";
        }
        if (telling) {
            statusArrived_.wait(lock);
        } else {
            statusArrived_.wait_until(lock, deadline);
        }
    }
}

std::optional<ReplyLedger::Ticket> WifiTransport::awaitTurn(std::string_view line,
                                                            const CancelToken& token) {
    const auto limit = Clock::now() + timings_.replyTimeout;
    while (true) {
        auto wait = timings_.replySlice;
        {
            std::lock_guard lock(mutex_);
            const SteadyTime::Duration now = systemSteadyTime().now();
            if (!buffer_.owesEarlier(now)) {
                return buffer_.expect(line);
            }
            if (Clock::now() >= limit) {
                return std::nullopt;
            }
            wait = std::min(wait, std::chrono::ceil<milliseconds>(limit - Clock::now()));
            if (const auto due = buffer_.replies().writeOffAt()) {
                wait = std::min(wait, std::chrono::ceil<milliseconds>(*due - now));
            }
        }
        token.throwIfCancelled();
        try {
            const std::string received = nextLine(std::max(wait, 1ms), token);
            std::lock_guard lock(mutex_);
            buffer_.route(received);
        } catch (const Error& error) {
            if (error.code() != linkerr::kTimedOut) {
                throw;
            }
        }
    }
}

void WifiTransport::abandon(ReplyLedger::Ticket ticket) {
    std::lock_guard lock(mutex_);
    buffer_.replies().giveUp(ticket, systemSteadyTime().now());
}

// --- Commands ---------------------------------------------------------------------------

void WifiTransport::write(std::string_view bytes) {
    if (!connected_.load()) {
        throw notConnectedError();
    }
    std::lock_guard writing(writeMutex_);
    if (!socket_.valid() || !connected_.load()) {
        throw notConnectedError();
    }
    try {
        socket_.sendAll(bytes);
    } catch (const SocketError& error) {
        if (!connected_.load()) {
            throw notConnectedError();
        }
        throw networkError(error.what());
    }
}

std::string WifiTransport::sendLineAndWait(std::string_view line, milliseconds timeout,
                                           const StreamHooks* hooks, const CancelToken& token) {
    const std::optional<ReplyLedger::Ticket> ticket = awaitTurn(line, token);
    if (!ticket) {
        throw responseTimedOutError();  // the machine still works on an earlier line
    }
    // Cancelled or failed, the line may be out: the machine answers it all the same.
    BookedLine booked([this, t = *ticket] { abandon(t); });
    write(withLineEnd(line));
    return awaitReply(*ticket, timeout, hooks, token);
}

std::string WifiTransport::awaitReply(ReplyLedger::Ticket ticket, milliseconds timeout,
                                      const StreamHooks* hooks, const CancelToken& token) {
    auto deadline = Clock::now() + timeout;
    while (true) {
        if (hooks != nullptr) {
            if ((hooks->isCancelled && hooks->isCancelled()) || token.cancelled()) {
                throw CancelledError();
            }
            if (hooks->isPaused && hooks->isPaused()) {
                // A reply due during a pause cannot time out; the full time runs again after.
                deadline = Clock::now() + timeout;
                systemSteadyTime().sleepFor(timings_.linePausePoll, token);
                continue;
            }
        }
        token.throwIfCancelled();
        auto remaining = std::chrono::floor<milliseconds>(deadline - Clock::now());
        if (remaining <= 0ms) {
            std::lock_guard lock(mutex_);
            if (std::optional<std::string> own =
                    buffer_.replies().giveUp(ticket, systemSteadyTime().now())) {
                return std::move(*own);
            }
            throw responseTimedOutError();
        }
        milliseconds slice = remaining < timings_.shortestSlice
                                 ? timings_.shortestSlice
                                 : std::min(remaining, timings_.replySlice);
        std::string received;
        try {
            received = nextLine(slice, token);
        } catch (const Error& error) {
            if (error.code() == linkerr::kTimedOut) {
                continue;  // the slice ran out; the deadline decides
            }
            throw;
        }
        {
            std::lock_guard lock(mutex_);
            buffer_.route(received);
            if (std::optional<std::string> own = buffer_.replies().take(ticket)) {
                return std::move(*own);
            }
        }
        // At connect the banner answers nothing; mid-job it says the machine lost the job.
        if (hooks != nullptr && isStartupBanner(received)) {
            throw machineRestartedError(received);
        }
        // Messages, echoes and late replies of earlier lines are passed over.
    }
}

std::string WifiTransport::send(std::string_view cmd, const CancelToken& token) {
    std::string_view text = newlineTrimmed(cmd);
    if (text.empty()) {
        return "ok";
    }
    ensureOneLine(text);
    CommandGate::Hold hold(gate_);
    token.throwIfCancelled();
    auto wake = wakeOnCancel(token);
    return sendLineAndWait(text, timings_.replyTimeout, nullptr, token);
}

std::string WifiTransport::query(std::string_view cmd, milliseconds window,
                                 std::optional<std::string_view> until, const CancelToken& token) {
    std::string_view text = newlineTrimmed(cmd);
    if (text.empty()) {
        return "";
    }
    ensureOneLine(text);
    CommandGate::Hold hold(gate_);
    token.throwIfCancelled();
    auto wake = wakeOnCancel(token);
    return collectReply(text, window, until, token);
}

std::string WifiTransport::collectReply(std::string_view line, milliseconds window,
                                        std::optional<std::string_view> until,
                                        const CancelToken& token) {
    const std::optional<ReplyLedger::Ticket> ticket = awaitTurn(line, token);
    if (!ticket) {
        return "";  // the machine still works on an earlier line: nothing was asked
    }
    // A reply that has not come within the window is owed all the same.
    BookedLine booked([this, t = *ticket] { abandon(t); });
    write(withLineEnd(line));
    std::string collected;
    collectLines(window, until, collected, token);
    return collected;
}

void WifiTransport::collectLines(milliseconds window, std::optional<std::string_view> until,
                                 std::string& collected, const CancelToken& token) {
    const auto deadline = Clock::now() + std::max(window, timings_.shortestQuery);
    while (Clock::now() < deadline) {
        token.throwIfCancelled();
        auto remaining = std::chrono::ceil<milliseconds>(deadline - Clock::now());
        std::string received;
        try {
            received = nextLine(std::min(timings_.queryLineWait, remaining), token);
        } catch (const Error& error) {
            if (error.code() == linkerr::kNotConnected) {
                return;  // nothing more can arrive: no need to spin until the deadline
            }
            continue;
        }
        {
            std::lock_guard lock(mutex_);
            if (buffer_.route(received) == ReplyLedger::Payee::earlier) {
                continue;  // the late reply of an earlier line
            }
        }
        collected += received;
        collected += '\n';
        if (!until) {
            continue;
        }
        if (!until->empty() && containsIgnoringCase(received, *until)) {
            return;
        }
        // The closing "ok" of an SD-card listing.
        if (lowerCased(received) == "ok" && containsIgnoringCase(collected, "[FILE:")) {
            return;
        }
    }
}

std::string WifiTransport::sendRealtime(std::string_view cmd, const CancelToken& token) {
    const char32_t first = firstCodePoint(cmd);
    const bool immediate = cmd == realtime::kFeedHold || cmd == realtime::kCycleStart ||
                           first == 0x85 || first == 0x18;
    if (immediate) {
        if (first >= 0x80 && first <= 0xFF) {
            const char byte = static_cast<char>(first);  // 0x85 as one byte, not UTF-8
            write(std::string_view(&byte, 1));
        } else {
            write(cmd);
        }
        if (first == 0x18) {
            std::lock_guard lock(mutex_);
            buffer_.replies().forgive();
        }
        return "";
    }
    if (cmd != realtime::kStatus) {
        CommandGate::Hold hold(gate_);
        token.throwIfCancelled();
        write(cmd);
        return "";
    }
    // Status polls go out on their own time, whatever line awaits its reply; one at a time, so
    // that no poll drops the answer of another.
    CommandGate::Hold poll(statusGate_);
    token.throwIfCancelled();
    {
        std::lock_guard lock(mutex_);
        statuses_.clear();  // only a report that answers this query counts
    }
    write(realtime::kStatus);
    auto wake = wakeOnCancel(token);
    return nextStatus(timings_.statusTimeout, token);
}

void WifiTransport::softReset(const CancelToken& token) {
    resetThenUnlock(*this, systemSteadyTime(), timings_.resetPause, token);
}

void WifiTransport::stream(const std::vector<std::string>& lines, const StreamHooks& hooks,
                           const CancelToken& token) {
    auto wake = wakeOnCancel(token);
    StreamRuleValues values{.pauseInterval = timings_.streamPausePoll,
                            .examineReplies = true,
                            .stopCode = linkerr::kStreamStopped};
    runStreamRule(lines, hooks, token, values, systemSteadyTime(),
                  [&](std::string_view entry) -> std::string {
                      std::string_view text = newlineTrimmed(entry);
                      if (text.empty()) {
                          return "ok";
                      }
                      CommandGate::Hold hold(gate_);
                      token.throwIfCancelled();
                      return sendLineAndWait(text, timings_.streamLineTimeout, &hooks, token);
                  });
}

}  // namespace pelkor
