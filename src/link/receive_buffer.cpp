// receive_buffer.cpp - Cuts a received byte stream into reply lines and status reports.
#include "link/receive_buffer.h"

#include "link/line_protocol.h"
#include "link/line_text.h"

namespace pelkor {

namespace {

// Bytes that begin with a whole "ok" line: an acknowledgement, never the rest of another line.
bool beginsWithOkLine(std::string_view bytes) {
    return startsWithIgnoringCase(bytes, "ok") &&
           (bytes.size() == 2 || bytes[2] == '\r' || bytes[2] == '\n');
}

// Junk the machine let out ahead of an "ok" on the same line: bytes that are no text (not
// UTF-8, or control characters), then "ok". A reply never holds such bytes.
bool isJunkThenOk(std::string_view raw) {
    raw = spaceTrimmed(raw);
    if (raw.size() <= 2 || !startsWithIgnoringCase(raw.substr(raw.size() - 2), "ok")) {
        return false;
    }
    const std::string_view before = raw.substr(0, raw.size() - 2);
    if (!isValidUtf8(before)) {
        return true;
    }
    for (char c : before) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7F) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<std::string> ReceiveBuffer::append(std::string_view bytes) {
    // An unfinished line that an "ok" line follows was junk without a line end: left in place
    // it would swallow the acknowledgement, and the command would wait for a reply that came.
    if (!bytes_.empty() && !hasLineEnd() && beginsWithOkLine(bytes)) {
        bytes_.clear();
    }
    bytes_.append(bytes);
    std::vector<std::string> reports;
    extractStatusReports(reports);
    return reports;
}

void ReceiveBuffer::extractStatusReports(std::vector<std::string>& reports) {
    // Cheap exit for the common case of plain replies.
    if (bytes_.find('<') == std::string::npos) {
        return;
    }
    std::string kept;
    kept.reserve(bytes_.size());
    std::size_t pos = 0;
    while (pos < bytes_.size()) {
        std::size_t end = bytes_.find_first_of("\r\n", pos);
        if (end == std::string::npos) {
            std::string_view rest = std::string_view(bytes_).substr(pos);
            std::string_view text = trimmed(decodedLine(rest));
            if (isStatusReport(text)) {
                reports.emplace_back(text);
            } else {
                kept.append(rest);
            }
            break;
        }
        std::size_t after = end + 1;
        if (bytes_[end] == '\r' && after < bytes_.size() && bytes_[after] == '\n') {
            ++after;
        }
        std::string_view line = std::string_view(bytes_).substr(pos, end - pos);
        std::string_view text = spaceTrimmed(decodedLine(line));
        if (isStatusReport(text)) {
            reports.emplace_back(text);
        } else {
            kept.append(bytes_, pos, after - pos);
        }
        pos = after;
    }
    bytes_.swap(kept);
}

std::optional<std::string> ReceiveBuffer::takeLine() {
    std::size_t end = bytes_.find_first_of("\r\n");
    if (end == std::string::npos) {
        std::string_view text = trimmed(decodedLine(bytes_));
        bool looksWhole = isAcknowledgement(text) ||
                          (text.size() > 2 && text.front() == '<' && text.back() == '>');
        if (!looksWhole) {
            return std::nullopt;
        }
        std::string line(text);
        bytes_.clear();
        return line;
    }
    const std::string_view raw = std::string_view(bytes_).substr(0, end);
    std::string line =
        isJunkThenOk(raw) ? std::string("ok") : std::string(spaceTrimmed(decodedLine(raw)));
    bytes_.erase(0, end + 1);
    return line;
}

bool ReceiveBuffer::hasLineEnd() const {
    return bytes_.find_first_of("\r\n") != std::string::npos;
}

std::vector<std::string> ReceiveBuffer::appendBounded(std::string_view bytes,
                                                      std::deque<std::string>& statuses,
                                                      std::size_t statusLimit,
                                                      std::size_t byteLimit) {
    std::vector<std::string> reports = append(bytes);
    statuses.insert(statuses.end(), reports.begin(), reports.end());
    while (statuses.size() > statusLimit) {
        statuses.pop_front();
    }
    while (bytes_.size() > byteLimit) {
        if (!hasLineEnd()) {
            clear();
            break;
        }
        takeLine();
    }
    return reports;
}

}  // namespace pelkor
