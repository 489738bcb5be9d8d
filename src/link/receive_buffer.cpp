// receive_buffer.cpp - Cuts a received byte stream into reply lines and status reports.
#include "link/receive_buffer.h"

#include "link/line_protocol.h"
#include "link/line_text.h"

namespace pelkor {

std::vector<std::string> ReceiveBuffer::append(std::string_view bytes) {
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
    std::string line(spaceTrimmed(decodedLine(std::string_view(bytes_).substr(0, end))));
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
