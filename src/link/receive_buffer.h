// receive_buffer.h - Cuts a received byte stream into reply lines and status reports.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelkor {

// Bytes received but not yet taken: an unfinished line, and finished lines other than status
// reports, each with its line end. Status reports leave as soon as they are whole (or look
// whole without their line end), so they never reach the reply path. Not thread-safe: the
// link guards it with its own lock.
class ReceiveBuffer {
  public:
    // Appends bytes and returns the status reports taken out of the buffer, oldest first.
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
    // What a line taken while a command awaits its reply gives that command: the line when it
    // ends a command (see endsCommand); the "ok" or "error:N" at its end when the text before
    // takes none of the machine's line forms (a report or message cut short, or any other text:
    // "xyzok", "MPos:0.000,0ok"), which is dropped and told; none for every other line (a
    // message, the banner, a setting). A reply that pays an owed one off (see paysOwed) gives
    // none either. Call it under the link's lock.
    std::optional<std::string> replyOf(std::string_view line);

    // Replies the machine owes: lines written whose wait ended without their reply (it ran out
    // of time, or was cancelled). GRBL answers every line it got, if late ("$H" once homing
    // ends); each owed reply, when it comes, answers no later command. owe() counts the line
    // written after the last clear(), unless the machine dropped it since.
    void owe();
    // The machine dropped every line it had not answered, the one in flight too (a soft reset,
    // a restart).
    void forgiveOwed();
    // Whether `line` is a reply owed from before, which it then pays off: it answers nothing.
    // The start-up banner forgives what is owed.
    bool paysOwed(std::string_view line);
    // The wait for the command written after the last clear() ran out of time. When it took an
    // owed reply meanwhile, that one was its own (the owed one never comes: a line the machine
    // never got), and is given back; otherwise the command's reply is owed too.
    std::optional<std::string> replyAtTimeOut();
    // Whether a CR or LF is waiting (a line can be taken at once).
    bool hasLineEnd() const;
    // Gets each piece of junk dropped, as text a console can show (bytes that are no text as
    // "\xNN"): beyond 200 bytes its start and its size. It runs under the link's lock: it may only
    // hand the text on.
    void setOnDropped(std::function<void(const std::string&)> handler) {
        onDropped_ = std::move(handler);
    }
    // Drops what came, before a new command is written; whole replies among it pay owed ones
    // off.
    void clear();
    bool empty() const { return bytes_.empty(); }
    std::string_view bytes() const { return bytes_; }

  private:
    // What replyOf gives before any owed reply is paid off.
    std::optional<std::string> commandReply(std::string_view line);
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
    std::size_t owed_ = 0;
    // Since the last clear(): the last owed reply paid off, and whether all were forgiven.
    std::optional<std::string> paid_;
    bool forgiven_ = false;
};

}  // namespace pelkor
