// line_protocol.cpp - The GRBL line protocol as every link reads it: reply classes and tests.
#include "link/line_protocol.h"

#include <array>
#include <string>

#include "link/line_text.h"
#include "link/link_errors.h"

namespace pelkor {

namespace {

// Classifies replies from the machine and screens text bound for it. Replies are sorted by their
// opening characters or status report shape, and that class decides whether a command has ended. A
// rejected stream entry can be judged by its own text or by the number found in the reply. For
// outgoing program lines, comments are removed before the search for real-time bytes, so a "?"
// inside a comment raises no problem. The functions keep no state between calls.
bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// Skips the characters that "\s" matches, from `pos` on.
std::size_t skipSpaces(std::string_view s, std::size_t pos) {
    // What trimming leaves is a suffix of `s`, so the size difference is the index of the first
    // non-space, or s.size() if none is left. `pos` must not exceed s.size(), or substr throws.
    return s.size() - trimmedFront(s.substr(pos)).size();
}

// The code of the first "error <spaces> : <spaces> <digits>" in the lower-cased reply; -1
// when there is none or it does not fit an int.
long firstErrorCode(std::string_view lower) {
    for (std::size_t at = lower.find("error"); at != std::string_view::npos;
         at = lower.find("error", at + 1)) {
        std::size_t pos = skipSpaces(lower, at + 5);
        if (pos >= lower.size() || lower[pos] != ':') {
            continue;
        }
        pos = skipSpaces(lower, pos + 1);
        std::size_t digits = pos;
        long code = 0;
        bool fits = true;
        for (; pos < lower.size() && isAsciiDigit(lower[pos]); ++pos) {
            // Checked before multiplying, so `code` stays at or below 999999999. A tenth
            // significant digit clears `fits` for good, and the result becomes -1.
            fits = fits && code < 100000000;
            code = fits ? code * 10 + (lower[pos] - '0') : code;
        }
        if (pos > digits) {
            return fits ? code : -1;
        }
    }
    return -1;
}

}  // namespace

ReplyClass classifyReply(std::string_view line) {
    if (isAcknowledgement(line)) {
        return ReplyClass::acknowledgement;
    }
    // This prefix test and the next run on the untrimmed line, so " error:2" with a leading space
    // ends up as `other`.
    if (startsWithIgnoringCase(line, "error")) {
        return ReplyClass::rejection;
    }
    if (startsWithIgnoringCase(line, "alarm")) {
        return ReplyClass::alarm;
    }
    if (isStatusReport(line)) {
        return ReplyClass::statusReport;
    }
    return ReplyClass::other;
}

bool endsCommand(std::string_view line) {
    ReplyClass kind = classifyReply(line);
    return kind == ReplyClass::acknowledgement || kind == ReplyClass::rejection ||
           kind == ReplyClass::alarm;
}

bool isAcknowledgement(std::string_view line) {
    // The bare form needs an exact size and the longer one a space, which keeps "okay" out.
    // Nothing is trimmed here: "ok\r" fails, and isOkReply trims first for that reason.
    return (line.size() == 2 && startsWithIgnoringCase(line, "ok")) ||
           startsWithIgnoringCase(line, "ok ");
}

bool isOkReply(std::string_view reply) {
    return isAcknowledgement(trimmed(reply));
}

bool isStartupBanner(std::string_view line) {
    std::string_view t = trimmed(line);
    return startsWithIgnoringCase(t, "grbl ") || startsWithIgnoringCase(t, "grblhal ");
}

bool isStatusReport(std::string_view line) {
    std::string_view t = trimmed(line);
    return t.size() > 2 && t.front() == '<' && t.back() == '>' &&
           t.find('|') != std::string_view::npos;
}

bool streamErrorTolerated(std::string_view line) {
    std::string t = upperCased(spaceTrimmed(line));
    static constexpr std::array<std::string_view, 4> kCommands = {"M2", "M30", "M5", "M05"};
    for (std::string_view command : kCommands) {
        // The command must be the whole text or be followed by a space, so "M5 S0" matches but
        // "M50" does not.
        if (t == command ||
            (t.size() > command.size() && t.compare(0, command.size(), command) == 0 &&
             t[command.size()] == ' ')) {
            return true;
        }
    }
    return false;
}

bool grblErrorCode(std::string_view reply) {
    if (!startsWithIgnoringCase(trimmed(reply), "error")) {
        return false;
    }
    // The search is case-sensitive, hence the lower-casing. An unreadable code arrives as -1 and
    // so counts as one that may be passed over.
    const long code = firstErrorCode(lowerCased(reply));
    return code != 8 && code != 9;
}

std::string withoutComments(std::string_view line) {
    std::string kept;
    kept.reserve(line.size());
    bool inParens = false;
    for (char c : line) {
        // Parentheses do not nest: the first ")" closes the comment, and a ";" inside it does not
        // end the line. "G1 (a;b) X5 ; c" becomes "G1  X5", with both inner spaces kept.
        if (inParens) {
            inParens = c != ')';
        } else if (c == '(') {
            inParens = true;
        } else if (c == ';') {
            break;
        } else {
            kept.push_back(c);
        }
    }
    return std::string(spaceTrimmed(kept));
}

std::optional<unsigned char> firstRealtimeByte(std::string_view line) {
    for (char c : line) {
        // Plain char may be signed, and then the comparison with 0x80 would never hold without
        // this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '?' || byte == '!' || byte == '~' || byte == 0x18 || byte >= 0x80) {
            return byte;
        }
    }
    return std::nullopt;
}

std::string realtimeWireBytes(std::string_view cmd) {
    // Two ASCII characters also pass this test, but their first code point is below 0x80, so they
    // go out unchanged. C2 85 decodes to U+0085 and leaves as the byte 0x85.
    if (cmd.size() == 2 && isValidUtf8(cmd)) {
        const char32_t c = firstCodePoint(cmd);
        if (c >= 0x80 && c <= 0xFF) {
            return std::string(1, static_cast<char>(c));
        }
    }
    return std::string(cmd);
}

std::optional<std::string> realtimeByteProblem(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string line = withoutComments(newlineTrimmed(lines[i]));
        if (std::optional<unsigned char> byte = firstRealtimeByte(line)) {
            return realtimeByteError(i + 1, line, *byte).description();
        }
    }
    return std::nullopt;
}

void ensureOneLine(std::string_view command) {
    // Nothing is trimmed first, so a trailing line end is refused as well.
    if (command.find_first_of("\r\n") != std::string_view::npos) {
        throw notOneLineError();
    }
}

bool actsInsideGrblLine(std::string_view value, unsigned char lastRealtimeByte) {
    // Must stay ahead of the loop, whose look-ahead would run past the end on a truncated
    // sequence.
    if (!isValidUtf8(value)) {
        return true;
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto byte = static_cast<unsigned char>(value[i]);
        if (byte < 0x20 || byte == 0x7F || byte == '?' || byte == '!' || byte == '~') {
            return true;
        }
        // Tests each byte of a character, not its code point. With a limit of 0xA1, "é" (C3 A9)
        // passes but "à" (C3 A0) does not; with 0xFF no non-ASCII text passes.
        if (byte >= 0x80 && byte <= lastRealtimeByte) {
            return true;
        }
        // Valid UTF-8, so the next bytes exist: C1 controls are C2 80 to C2 9F, the line and
        // paragraph separators E2 80 A8 and E2 80 A9.
        const auto next = [&](std::size_t k) { return static_cast<unsigned char>(value[i + k]); };
        // Does not depend on `lastRealtimeByte`, so C1 controls are caught even with a limit below
        // 0x80.
        if (byte == 0xC2 && next(1) <= 0x9F) {
            return true;
        }
        if (byte == 0xE2 && next(1) == 0x80 && (next(2) == 0xA8 || next(2) == 0xA9)) {
            return true;
        }
    }
    return false;
}

}  // namespace pelkor
