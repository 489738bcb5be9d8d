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
    // Appends like append, queues the reports in `statuses` (the oldest dropped beyond
    // `statusLimit`) and, while more than `byteLimit` unread bytes wait, drops the oldest lines
    // (everything when no line is complete), so a chattering peer cannot grow memory. Returns
    // the new reports.
    std::vector<std::string> appendBounded(std::string_view bytes,
                                           std::deque<std::string>& statuses,
                                           std::size_t statusLimit, std::size_t byteLimit);
    // The next line, space-trimmed; "" for the LF of a CR LF pair or an undecodable line.
    // A line without its line end is taken only when it already reads as "ok" or as "<...>".
    // Junk ahead of an "ok" or an "error:N" is dropped, as GRBL senders do: bytes that are no
    // text, a status report or a message cut short ("<Idle|MPos:0.000,0ok") on the same line,
    // or an unfinished line that an "ok" line follows. Nothing when no line is complete.
    std::optional<std::string> takeLine();
    // Whether a CR or LF is waiting (a line can be taken at once).
    bool hasLineEnd() const;
    // Gets each piece of junk dropped, as text a console can show (bytes that are no text as
    // "\xNN"), at most 200 bytes of it. It runs under the link's lock: it may only hand the
    // text on.
    void setOnDropped(std::function<void(const std::string&)> handler) {
        onDropped_ = std::move(handler);
    }
    void clear() { bytes_.clear(); }
    bool empty() const { return bytes_.empty(); }
    std::string_view bytes() const { return bytes_; }

  private:
    void extractStatusReports(std::vector<std::string>& reports);
    void noteDropped(std::string_view junk);

    std::string bytes_;
    std::function<void(const std::string&)> onDropped_;
};

}  // namespace pelkor
