// text_lines.cpp - Multi-line settings text and CSV split into lines, and blanks trimmed.
#include "model/text/text_lines.h"

#include <algorithm>

namespace pelkor {

namespace {

// The length of the line break that starts at `at`, or 0.
std::size_t lineBreakAt(std::string_view text, std::size_t at) {
    // The caller must pass at < text.size(), as the byte is read unchecked. CR LF is one break of
    // length 2: in "a\r\nb", position 1 gives 2.
    switch (text[at]) {
        case '\r':
            return (at + 1 < text.size() && text[at + 1] == '\n') ? 2 : 1;
        case '\n':
        case '\v':
        case '\f':
            return 1;
        // The lead byte also starts many ordinary characters, so the whole sequence is compared.
        // substr stops at the end of the text, so a cut-off sequence gives 0.
        case '\xC2':  // U+0085 next line
            return text.substr(at, 2) == "\xC2\x85" ? 2 : 0;
        case '\xE2': {  // U+2028 line separator, U+2029 paragraph separator
            std::string_view three = text.substr(at, 3);
            return (three == "\xE2\x80\xA8" || three == "\xE2\x80\xA9") ? 3 : 0;
        }
        default:
            return 0;
    }
}

}  // namespace

// The result is a view into `text`. For "  ab " first is 2 and the last non-blank is 3, giving
// length 2.
std::string_view trimSpacesAndTabs(std::string_view text) {
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The pieces point into `text`, whose bytes must outlive the list.
std::vector<std::string_view> splitAtLineBreaks(std::string_view text) {
    std::vector<std::string_view> lines;
    forEachLine(text, [&lines](std::string_view line) {
        lines.push_back(line);
        return true;
    });
    return lines;
}

void forEachLine(std::string_view text, const std::function<bool(std::string_view)>& visit) {
    std::size_t begin = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = lineBreakAt(text, at);
        if (length == 0) {
            ++at;
            continue;
        }
        if (!visit(text.substr(begin, at - begin))) {
            return;
        }
        at += length;
        begin = at;
    }
    // What follows the last break is a line too, even when empty: "a\n" visits "a" and then "".
    // The visitor's answer no longer matters here.
    visit(text.substr(begin));
}

bool holdsLineBreak(std::string_view text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (lineBreakAt(text, at) > 0) {
            return true;
        }
    }
    return false;
}

std::string lineBreaksAsSpaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = lineBreakAt(text, at);
        if (length == 0) {
            out.push_back(text[at++]);
            continue;
        }
        // A break of one to three bytes becomes one space, so the output never outgrows the
        // reserved size.
        out.push_back(' ');
        at += length;
    }
    return out;
}

std::vector<std::string_view> nonEmptyPieces(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t begin = 0;
    while (begin <= text.size()) {
        // Without a further separator find gives npos, which min turns into the text's end; begin
        // then passes the size and the loop stops. "a//b" yields [0,1), skips the empty [2,2) and
        // yields [3,4).
        std::size_t end = std::min(text.find(separator, begin), text.size());
        if (end > begin) {
            pieces.push_back(text.substr(begin, end - begin));
        }
        begin = end + 1;
    }
    return pieces;
}

std::string_view lastNonEmptyPiece(std::string_view text, char separator) {
    std::size_t end = text.size();
    // Trailing separators are dropped first, so "/sd//" ends at 3 and the search back from 2 finds
    // the one at 0, giving "sd". For "//" end falls to 0 and the result is empty.
    while (end > 0 && text[end - 1] == separator) {
        --end;
    }
    std::size_t begin = text.rfind(separator, end == 0 ? 0 : end - 1);
    begin = begin == std::string_view::npos ? 0 : begin + 1;
    return end > begin ? text.substr(begin, end - begin) : std::string_view();
}

}  // namespace pelkor
