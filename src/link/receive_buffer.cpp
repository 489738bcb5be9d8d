// receive_buffer.cpp - Cuts a received byte stream into reply lines and status reports.
#include "link/receive_buffer.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "link/line_protocol.h"
#include "link/line_text.h"

namespace pelkor {

namespace {

// Bytes that begin with a whole "ok" line: an acknowledgement, never the rest of another line.
bool beginsWithOkLine(std::string_view bytes) {
    return startsWithIgnoringCase(bytes, "ok") &&
           (bytes.size() == 2 || bytes[2] == '\r' || bytes[2] == '\n');
}

// Bytes that no reply holds: not UTF-8, or control characters.
bool isNoText(std::string_view bytes) {
    if (!isValidUtf8(bytes)) {
        return true;
    }
    return std::any_of(bytes.begin(), bytes.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t') || byte == 0x7F;
    });
}

// What the machine let out before a reply on the same line and is no line of its own: bytes
// that are no text, or a status report or bracketed message cut short. Plain text ("Grbl ok")
// and whole lines are not junk.
bool isJunk(std::string_view before) {
    if (before.empty()) {
        return false;
    }
    if (isNoText(before)) {
        return true;
    }
    return (before.front() == '<' && before.find('>') == std::string_view::npos) ||
           (before.front() == '[' && before.find(']') == std::string_view::npos);
}

// Where a reply that ends `text` begins: an "ok", or an "error:" and its code. None when the
// text ends in neither.
std::optional<std::size_t> trailingReplyAt(std::string_view text) {
    if (text.size() >= 2 && startsWithIgnoringCase(text.substr(text.size() - 2), "ok")) {
        return text.size() - 2;
    }
    std::size_t digits = text.size();
    while (digits > 0 && text[digits - 1] >= '0' && text[digits - 1] <= '9') {
        --digits;
    }
    constexpr std::string_view kError = "error:";
    if (digits == text.size() || digits < kError.size() ||
        !startsWithIgnoringCase(text.substr(digits - kError.size()), kError)) {
        return std::nullopt;
    }
    return digits - kError.size();
}

// A reply the machine's junk stands before, and that junk; none when the line is no such pair.
struct JunkThenReply {
    std::string_view junk;
    std::string_view reply;
};
std::optional<JunkThenReply> junkThenReply(std::string_view raw) {
    raw = spaceTrimmed(raw);
    const std::optional<std::size_t> at = trailingReplyAt(raw);
    if (!at || *at == 0) {
        return std::nullopt;
    }
    const std::string_view before = raw.substr(0, *at);
    if (!isJunk(before)) {
        return std::nullopt;
    }
    return JunkThenReply{before, raw.substr(*at)};
}

// Whether text that stands before a reply on its line is one of the forms the machine's own
// lines take: a whole report or bracketed message, the banner, a setting or startup line, a
// startup line's result, or a Marlin echo or action line. Anything else there is junk.
bool isLineForm(std::string_view before) {
    before = spaceTrimmed(before);
    if (before.empty()) {
        return true;
    }
    if (before.front() == '<') {
        return before.find('>') != std::string_view::npos;
    }
    if (before.front() == '[') {
        return before.find(']') != std::string_view::npos;
    }
    static constexpr std::string_view kOpenings[] = {"grbl", "$", ">", "echo:", "//"};
    return std::any_of(std::begin(kOpenings), std::end(kOpenings),
                       [before](std::string_view o) { return startsWithIgnoringCase(before, o); });
}

// The first status report inside `line` glued to other text ("ok<Run|...>", "<Idle|...>ok"):
// where it begins and its length.
std::optional<std::pair<std::size_t, std::size_t>> gluedReport(std::string_view line) {
    std::size_t open = line.find('<');
    while (open != std::string_view::npos) {
        const std::size_t close = line.find('>', open);
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        if (isStatusReport(line.substr(open, close + 1 - open))) {
            return std::pair{open, close + 1 - open};
        }
        open = line.find('<', open + 1);
    }
    return std::nullopt;
}

// `text` without the status reports glued into it, which go to `reports`.
std::string takeGluedReports(std::string_view text, std::vector<std::string>& reports) {
    std::string rest(text);
    while (auto glued = gluedReport(rest)) {
        reports.emplace_back(rest.substr(glued->first, glued->second));
        rest.erase(glued->first, glued->second);
    }
    return rest;
}

// Junk as a console shows it: text kept, other bytes as "\xNN"; beyond `kShownJunk` bytes
// shortened, with its size.
constexpr std::size_t kShownJunk = 200;
std::string shownJunk(std::string_view whole) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string_view junk = whole.substr(0, kShownJunk);
    // Not inside a character: back to where the last one that fits began.
    if (junk.size() < whole.size() && isValidUtf8(whole)) {
        while (!junk.empty() && (static_cast<unsigned char>(whole[junk.size()]) & 0xC0) == 0x80) {
            junk.remove_suffix(1);
        }
    }
    std::string shown;
    const bool text = isValidUtf8(junk);
    for (char c : junk) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7F || (!text && byte >= 0x80)) {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0x0F];
        } else {
            shown += c;
        }
    }
    if (junk.size() < whole.size()) {
        shown += "\u2026 (" + std::to_string(whole.size()) + " bytes)";
    }
    return shown;
}

// Bytes kept of an unfinished line that outgrew the buffer: enough for the start of any reply
// ("o", "error:1"), so that one cut across two reads is still whole.
constexpr std::size_t kReplyTail = 16;

// The longest reply taken without its line end (an "ok", a status report).
constexpr std::size_t kLongestUnendedReply = 512;

}  // namespace

std::vector<std::string> ReceiveBuffer::append(std::string_view bytes) {
    // An unfinished line that an "ok" line follows was junk without a line end: left in place
    // it would swallow the acknowledgement, and the command would wait for a reply that came.
    if (!bytes_.empty() && !hasLineEnd() && beginsWithOkLine(bytes)) {
        noteDropped(bytes_);
        discard();
    }
    bytes_.append(bytes);
    std::vector<std::string> reports;
    extractStatusReports(reports);
    // A report behind a whole line waiting here cannot settle what that line may pay.
    const bool linesAhead = hasLineEnd();
    for (const std::string& report : reports) {
        replies_.heard(report, linesAhead);
    }
    return reports;
}

void ReceiveBuffer::extractStatusReports(std::vector<std::string>& reports) {
    // Cheap exit for the common case of plain replies; only new bytes are looked at, so a
    // long run of text arriving in small reads costs its length once.
    if (bytes_.find('<', noOpenUpTo_) == std::string::npos) {
        noOpenUpTo_ = bytes_.size();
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
                kept.append(isValidUtf8(rest) ? takeGluedReports(rest, reports)
                                              : std::string(rest));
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
        } else if (isValidUtf8(line) && gluedReport(line)) {
            // A reply without its line end that a report followed, or the other way round: the
            // report leaves, the reply stays a line of its own.
            const std::string rest = takeGluedReports(line, reports);
            if (!spaceTrimmed(rest).empty()) {
                kept.append(rest);
                kept.append(bytes_, end, after - end);
            }
        } else {
            kept.append(bytes_, pos, after - pos);
        }
        pos = after;
    }
    bytes_.swap(kept);
    forgetScans();
}

std::optional<std::string> ReceiveBuffer::takeLine() {
    std::size_t end = lineEnd();
    if (end == std::string::npos) {
        // A reply without its line end is short: a long run is no reply yet.
        if (bytes_.size() > kLongestUnendedReply) {
            return std::nullopt;
        }
        std::string_view text = trimmed(decodedLine(bytes_));
        bool looksWhole = isAcknowledgement(text) ||
                          (text.size() > 2 && text.front() == '<' && text.back() == '>');
        if (!looksWhole) {
            return std::nullopt;
        }
        std::string line(text);
        discard();
        return line;
    }
    const std::string_view raw = std::string_view(bytes_).substr(0, end);
    std::string line;
    if (const std::optional<JunkThenReply> split = junkThenReply(raw)) {
        noteDropped(split->junk);
        line = lowerCased(split->reply);
    } else {
        line = std::string(spaceTrimmed(decodedLine(raw)));
    }
    bytes_.erase(0, end + 1);
    forgetScans();
    return line;
}

std::optional<ReplyLedger::Payee> ReceiveBuffer::route(std::string_view line) {
    if (isStartupBanner(line)) {
        replies_.forgive();
        return std::nullopt;
    }
    std::optional<std::string> reply = replyOf(line);
    if (!reply) {
        return std::nullopt;
    }
    return replies_.pay(std::move(*reply));
}

ReplyLedger::Ticket ReceiveBuffer::expect(std::string_view line) {
    while (const std::optional<std::string> whole = takeLine()) {
        route(*whole);
    }
    discard();
    return replies_.expect(line);
}

bool ReceiveBuffer::owesEarlier(ReplyLedger::Time now) {
    while (const std::optional<std::string> line = takeLine()) {
        route(*line);
    }
    return replies_.owesEarlier(now);
}

std::optional<std::string> ReceiveBuffer::replyOf(std::string_view line) {
    if (endsCommand(line)) {
        return std::string(line);
    }
    const std::string_view text = spaceTrimmed(line);
    const std::optional<std::size_t> at = trailingReplyAt(text);
    if (!at || *at == 0 || isLineForm(text.substr(0, *at))) {
        return std::nullopt;
    }
    noteDropped(text.substr(0, *at));
    return lowerCased(text.substr(*at));
}

void ReceiveBuffer::noteDropped(std::string_view junk) {
    junk = spaceTrimmed(junk);
    if (!junk.empty() && onDropped_) {
        onDropped_(shownJunk(junk));
    }
}

bool ReceiveBuffer::hasLineEnd() const {
    return lineEnd() != std::string::npos;
}

std::size_t ReceiveBuffer::lineEnd() const {
    const std::size_t end = bytes_.find_first_of("\r\n", noEndUpTo_);
    noEndUpTo_ = end == std::string::npos ? bytes_.size() : end;
    return end;
}

void ReceiveBuffer::clear() {
    discard();
}

void ReceiveBuffer::discard() {
    bytes_.clear();
    forgetScans();
}

void ReceiveBuffer::forgetScans() {
    noOpenUpTo_ = 0;
    noEndUpTo_ = 0;
}

std::vector<std::string> ReceiveBuffer::appendBounded(std::string_view bytes,
                                                      std::size_t byteLimit) {
    std::vector<std::string> reports = append(bytes);
    while (bytes_.size() > byteLimit) {
        const std::size_t end = lineEnd();
        if (end == std::string::npos) {
            const std::size_t cut = bytes_.size() - std::min(bytes_.size(), kReplyTail);
            noteDropped(std::string_view(bytes_).substr(0, cut));
            bytes_.erase(0, cut);
            forgetScans();
            break;
        }
        // The oldest line goes; a reply that junk stands before on it stays, as its own line.
        const std::string_view line = spaceTrimmed(std::string_view(bytes_).substr(0, end));
        const std::optional<std::size_t> at = trailingReplyAt(line);
        if (at && *at > 0) {
            noteDropped(line.substr(0, *at));
            const std::string reply = lowerCased(line.substr(*at));
            bytes_.replace(0, end, reply);
            forgetScans();
            continue;
        }
        takeLine();
    }
    return reports;
}

}  // namespace pelkor
