// marlin_sd_status.cpp - The state, SD progress and file that a machine printing from its card
// reports.
#include "job/marlin_sd_status.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "link/line_text.h"
#include "model/text/text_lines.h"
#include "platform/checked_cast.h"

namespace pelkor {

namespace {

// Turns the text a machine sends back into a partial status whose members stay unset unless a line
// supplied them. A whole reply is cut into lines, each line is parsed on its own, and the results
// are folded together in order. A line takes the first path that matches: the M997 state words,
// then M27 progress, then a report in angle brackets. Nothing is kept between calls.
bool isAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::vector<std::string_view> wordsOf(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isAsciiSpace(text[i])) {
            ++i;
        }
        std::size_t begin = i;
        while (i < text.size() && !isAsciiSpace(text[i])) {
            ++i;
        }
        if (i > begin) {
            words.push_back(text.substr(begin, i - begin));
        }
    }
    return words;
}

// "<Run|MPos:...|SD:45.2,/sd/job.nc>": the state word and the last SD field.
MarlinSdStatus parseStatusReport(std::string_view report) {
    MarlinSdStatus status;
    // The caller has checked both brackets and a length of at least 2, so the subtraction cannot
    // wrap.
    std::string_view inner = report.substr(1, report.size() - 2);
    auto parts = nonEmptyPieces(inner, '|');
    if (parts.empty()) {
        return status;
    }
    // "Hold:0" gives "Hold"; without a colon `find` returns npos and the whole piece is kept.
    status.state = std::string(parts.front().substr(0, parts.front().find(':')));
    for (std::string_view part : parts) {
        if (!startsWithIgnoringCase(part, "SD:")) {
            continue;
        }
        std::string_view rest = part.substr(3);
        std::size_t comma = rest.find(',');
        if (comma == std::string_view::npos) {
            continue;
        }
        status.progress = std::string(rest.substr(0, comma));
        std::string_view after = rest.substr(comma + 1);
        // "45.2,/sd/job.nc" gives "job.nc". With nothing after the comma the file is set but
        // empty, which `mergeFrom` still counts as present.
        std::string_view name = lastNonEmptyPiece(after, '/');
        status.file = std::string(name.empty() ? after : name);
    }
    return status;
}

}  // namespace

void MarlinSdStatus::mergeFrom(const MarlinSdStatus& later) {
    if (later.state) {
        state = later.state;
    }
    if (later.progress) {
        progress = later.progress;
    }
    if (later.file) {
        file = later.file;
    }
}

MarlinSdStatus parseMarlinStatus(std::string_view line) {
    std::string_view t = trimmed(line);
    MarlinSdStatus status;
    if (containsIgnoringCase(t, "M997 IDLE") || lowerCased(t) == "idle") {
        status.state = "Idle";
        return status;
    }
    // The second test also accepts the two words apart or in the other order.
    if (containsIgnoringCase(t, "M997 PRINTING") ||
        (containsIgnoringCase(t, "PRINTING") && containsIgnoringCase(t, "M997"))) {
        status.state = "Run";
        return status;
    }
    if (containsIgnoringCase(t, "M997 PAUSE")) {
        status.state = "Hold";
        return status;
    }
    if (t.starts_with("M27")) {
        auto words = wordsOf(t);
        if (words.size() >= 2) {
            status.progress = std::string(words[1]);
        }
        return status;
    }
    if (t.size() >= 2 && t.front() == '<' && t.back() == '>') {
        return parseStatusReport(t);
    }
    return status;
}

MarlinSdStatus parseMarlinStatusReply(std::string_view reply) {
    MarlinSdStatus merged;
    for (std::string_view line : splitAtLineBreaks(reply)) {
        if (!line.empty()) {
            // "M997 PRINTING" followed by "M27 45" merges to state "Run" with progress "45".
            merged.mergeFrom(parseMarlinStatus(line));
        }
    }
    return merged;
}

std::int64_t linesFromPercent(std::int64_t total, const JobState& job, std::int64_t percent) {
    if (total <= 0) {
        return job.sent;
    }
    if (percent >= 100) {
        return total;
    }
    double lines = static_cast<double>(total) * (static_cast<double>(percent) / 100.0);
    std::int64_t done = truncatedInteger<std::int64_t>(lines).value_or(0);
    return std::clamp<std::int64_t>(done, 0, total);
}

}  // namespace pelkor
