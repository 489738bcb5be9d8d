// reply_ledger.h - The lines a link has written and the replies they still owe.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/steady_time.h"

namespace pelkor {

// GRBL answers every line it gets with one reply ("ok", "error:N", "ALARM:N"), in order, however
// late ("$H" once homing ends). The ledger keeps the lines a link wrote in that order, and each
// reply answers the oldest line still owed: a command's, a query's, or one whose wait ended
// without it (time out, cancellation, a query's window). While such a line still owes, no new
// line goes out (see owesEarlier), so whom a reply answers is never in doubt. What is owed is
// settled by its reply or by the machine's own word: a reset, its start-up banner, or a status
// report showing it at rest with its receive buffer empty. When no word comes, it is written off
// one ordinary reply wait after its wait ended.
// Not thread-safe: the link guards it with its own lock.
class ReplyLedger {
  public:
    using Time = SteadyTime::Duration;
    using Ticket = std::uint64_t;

    // Whom a reply answered.
    enum class Payee {
        awaited,  // a line whose caller still waits for it
        earlier,  // a line whose wait had ended: the reply answers nobody now
        nobody,   // no line was owed
    };

    explicit ReplyLedger(std::chrono::milliseconds replyWait) : replyWait_(replyWait) {}

    // `line` is about to be written: from now on it owes one reply.
    Ticket expect(std::string_view line);
    // A reply came: it answers the oldest line still owed.
    Payee pay(std::string reply);
    // The reply of `ticket` once it came; the ticket is then done.
    std::optional<std::string> take(Ticket ticket);
    // The caller of `ticket` waits no longer. Its reply when it came after all (the ticket is
    // then done); otherwise the line owes it on, from `now`.
    std::optional<std::string> giveUp(Ticket ticket, Time now);
    // The machine dropped every line it had not answered (a reset, a restart). Lines whose
    // callers still wait may yet be answered (the machine may have read them after the reset),
    // but owe nothing once their wait ends.
    void forgive();
    // A status report, read when no earlier line waits unread before it (`linesAhead` false).
    // At rest with its receive buffer empty, the machine owes nothing more: a line that rests
    // it (a dwell) excepted.
    void heard(std::string_view report, bool linesAhead);
    // Whether a line whose wait ended still owes its reply at `now`; writes off the overdue.
    bool owesEarlier(Time now);
    // When what is owed is written off; none while nothing is owed.
    std::optional<Time> writeOffAt() const;

  private:
    struct Line {
        Ticket ticket = 0;
        std::optional<std::string> reply;
        bool awaited = true;    // its caller waits for it
        bool forgiven = false;  // a reset came while its caller waited
        bool dwell = false;     // the machine rests while it runs: no report settles it
    };

    std::deque<Line>::iterator find(Ticket ticket);
    void dropOwed(bool keepDwells);

    const std::chrono::milliseconds replyWait_;
    std::deque<Line> lines_;
    Ticket next_ = 0;
    Time gaveUpAt_{};       // when the last wait ended without its reply
    long rxFreeMost_ = -1;  // the most receive-buffer room a report showed: an empty buffer
};

// Gives a booked line's ticket up, by the function given, however its exchange ends: a reply
// not yet come is owed on, and a ticket already answered is left alone.
class BookedLine {
  public:
    explicit BookedLine(std::function<void()> giveUp) : giveUp_(std::move(giveUp)) {}
    ~BookedLine() { giveUp_(); }
    BookedLine(const BookedLine&) = delete;
    BookedLine& operator=(const BookedLine&) = delete;

  private:
    std::function<void()> giveUp_;
};

}  // namespace pelkor
