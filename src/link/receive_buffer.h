// receive_buffer.h - Cuts a received byte stream into reply lines and status reports.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/reply_ledger.h"

namespace pelkor {

// Bytes received but not yet taken: an unfinished line, and finished lines other than status
// reports, each with its line end. Status reports leave as soon as they are whole (or look
// whole without their line end), so they never reach the reply path. Not thread-safe: the
// link guards it with its own lock.
class ReceiveBuffer {
  public:
    // `replyWait`: the link's ordinary reply wait, after which a reply still owed is written off.
    explicit ReceiveBuffer(std::chrono::milliseconds replyWait = std::chrono::seconds(8))
        : replies_(replyWait) {}

    // Appends bytes and returns the status reports taken out of the buffer, oldest first; each
    // is also told to the ledger.
    std::vector<std::string> append(std::string_view bytes);
    // Appends like append and, while more than `byteLimit` unread bytes wait, drops the oldest
    // lines (all but a short tail when no line is complete), so a chattering peer cannot grow
    // memory; a reply at the end of a dropped line stays, and what goes is told as junk.
    // Returns the new reports.
    std::vector<std::string> appendBounded(std::string_view bytes, std::size_t byteLimit);
    // The next line, space-trimmed; "" for the LF of a CR LF pair or an undecodable line.
    // A line without its line end is taken only when it already reads as "ok" or as "<...>".
    // Junk ahead of an "ok" or an "error:N" is dropped, as GRBL senders do: bytes that are no
    // text, a status report or a message cut short ("<Idle|MPos:0.000,0ok") on the same line,
    // or an unfinished line that an "ok" line follows. Nothing when no line is complete.
    std::optional<std::string> takeLine();
    // What a line taken while lines await their replies answers. Its reply pays the oldest line
    // owed (see ReplyLedger::pay): the line when it ends a command (see endsCommand), or the "ok"
    // or "error:N" at its end when the text before takes none of the machine's line forms (a
    // report or message cut short, or any other text: "xyzok", "MPos:0.000,0ok"), which is
    // dropped and told. None for a line that carries no reply (a message, a setting); the
    // start-up banner forgives what is owed. Call it under the link's lock.
    std::optional<ReplyLedger::Payee> route(std::string_view line);
    // The reply `line` carries, as route reads it; none for any other line.
    std::optional<std::string> replyOf(std::string_view line);
    // `line` goes out next: what came unasked and is not yet a whole line is dropped, and the
    // line owes one reply from now on.
    ReplyLedger::Ticket expect(std::string_view line);
    // Whether a line whose wait ended still owes its reply at `now`; the whole lines that came
    // are routed first, as they came before any reply of a line not yet written.
    bool owesEarlier(ReplyLedger::Time now);
    // Who owes what (see ReplyLedger).
    ReplyLedger& replies() { return replies_; }
    // Whether a CR or LF is waiting (a line can be taken at once).
    bool hasLineEnd() const;
    // Gets each piece of junk dropped, as text a console can show (bytes that are no text as
    // "\xNN"): beyond 200 bytes its start and its size. It runs under the link's lock: it may only
    // hand the text on.
    void setOnDropped(std::function<void(const std::string&)> handler) {
        onDropped_ = std::move(handler);
    }
    // Drops what came.
    void clear();
    bool empty() const { return bytes_.empty(); }
    std::string_view bytes() const { return bytes_; }

  private:
    void discard();
    void extractStatusReports(std::vector<std::string>& reports);
    void noteDropped(std::string_view junk);
    // Where the first CR or LF is, npos for none; scans only what came since the last look.
    std::size_t lineEnd() const;
    // The buffer changed other than by appending: the scans start over.
    void forgetScans();

    std::string bytes_;
    // The first bytes known to hold no "<", and no line end.
    std::size_t noOpenUpTo_ = 0;
    mutable std::size_t noEndUpTo_ = 0;
    std::function<void(const std::string&)> onDropped_;
    ReplyLedger replies_;
};

}  // namespace pelkor
