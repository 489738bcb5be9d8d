// status_report.cpp - Reads a GRBL status report into the device state and the work offset.
#include "device/status_report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/line_text.h"

namespace pelkor {

namespace {

// Turns a "<...|...>" status line into changes to the caller's device state and work offset, and
// separately judges from the state word whether the machine is at rest. The line is cut at its
// bars and each known field is read by its prefix, with the position left until last because it
// may need the offset. That offset outlives the call, so a report without one is converted with
// the last one heard. A field that is absent or unreadable leaves the old values standing. The
// pieces are views into the report text and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator, bool keepEmpty) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // Running up to and including the size yields the empty piece after a final separator: with
    // keepEmpty, "1,2," gives three pieces, which keeps places countable.
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view piece = text.substr(start, end - start);
        if (keepEmpty || !piece.empty()) {
            pieces.push_back(piece);
        }
        start = end + 1;
    }
    return pieces;
}

std::optional<double> readNumber(std::string_view piece) {
    double value = 0;
    const char* end = piece.data() + piece.size();
    auto [ptr, ec] = std::from_chars(piece.data(), end, value);
    // The whole piece must be a number, so "1.5mm" gives none. from_chars also reads "inf" and
    // "nan", which must not reach a coordinate.
    if (piece.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::int64_t> readInteger(std::string_view piece) {
    piece = trimmed(piece);
    // from_chars accepts no plus sign, so it is dropped first; the check after it stops "+-5" from
    // passing as -5.
    if (!piece.empty() && piece.front() == '+') {
        piece.remove_prefix(1);
        if (!piece.empty() && piece.front() == '-') {
            return std::nullopt;
        }
    }
    std::int64_t value = 0;
    const char* end = piece.data() + piece.size();
    auto [ptr, ec] = std::from_chars(piece.data(), end, value);
    if (piece.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

// The values of a field by their place; an empty or unreadable piece holds its place.
std::vector<std::optional<double>> numbersOf(std::string_view body) {
    std::vector<std::optional<double>> values;
    for (std::string_view piece : split(body, ',', true)) {
        values.push_back(readNumber(piece));
    }
    return values;
}

std::vector<std::optional<std::int64_t>> integersOf(std::string_view body) {
    std::vector<std::optional<std::int64_t>> values;
    for (std::string_view piece : split(body, ',', true)) {
        values.push_back(readInteger(piece));
    }
    return values;
}

template <class T>
void assignAt(const std::vector<std::optional<T>>& values, std::size_t index, auto& member) {
    if (index < values.size() && values[index]) {
        member = *values[index];
    }
}

// An axis triple needs at least two places and one readable value; a missing third place
// reads as 0.
struct Triple {
    std::optional<double> v[3];
};
std::optional<Triple> tripleOf(std::string_view body) {
    std::vector<std::optional<double>> values = numbersOf(body);
    if (values.size() < 2 ||
        std::none_of(values.begin(), values.end(), [](const auto& v) { return v.has_value(); })) {
        return std::nullopt;
    }
    Triple t;
    t.v[0] = values[0];
    t.v[1] = values[1];
    // Only an absent third place becomes 0; one that is present but unreadable stays empty, and
    // its axis keeps its old value.
    t.v[2] = values.size() > 2 ? values[2] : std::optional<double>(0.0);
    return t;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

bool applyStatusReport(std::string_view text, double nowMs, DeviceState& device,
                       WorkOffset& offset) {
    // Nothing is trimmed here: a line break after the ">" is enough to have the report refused
    // with nothing changed.
    if (text.size() < 2 || text.front() != '<' || text.back() != '>') {
        return false;
    }
    const std::vector<std::string_view> fields = split(text.substr(1, text.size() - 2), '|', false);
    if (!fields.empty()) {
        const std::vector<std::string_view> words = split(fields.front(), ':', false);
        // The part after a colon is dropped, so "Hold:1" is stored as "Hold".
        device.state = std::string(words.empty() ? fields.front() : words.front());

        // This pass must finish before the position is worked out, since WCO may come after MPos
        // in the same line.
        for (std::string_view field : fields) {
            if (startsWith(field, "WCO:")) {
                if (auto t = tripleOf(field.substr(4))) {
                    double* axes[3] = {&offset.x, &offset.y, &offset.z};
                    for (int i = 0; i < 3; ++i) {
                        if (t->v[i]) {
                            *axes[i] = *t->v[i];
                        }
                    }
                }
            } else if (startsWith(field, "FS:")) {
                const auto values = numbersOf(field.substr(3));
                assignAt(values, 0, device.feedRate);
                assignAt(values, 1, device.spindle);
            } else if (startsWith(field, "Ov:")) {
                const auto values = integersOf(field.substr(3));
                assignAt(values, 0, device.ovFeed);
                // The second value, GRBL's rapid override, is passed over: "Ov:100,50,110" sets
                // feed 100 and spindle 110.
                assignAt(values, 2, device.ovSpindle);
            }
        }

        std::optional<Triple> position;
        bool work = false;
        // A WPos field wins over MPos wherever it stands, and even when its numbers are
        // unreadable; the axes then stay as they were.
        for (std::string_view field : fields) {
            if (startsWith(field, "WPos:")) {
                position = tripleOf(field.substr(5));
                work = true;
                break;
            }
        }
        if (!work) {
            for (std::string_view field : fields) {
                if (startsWith(field, "MPos:")) {
                    position = tripleOf(field.substr(5));
                    break;
                }
            }
        }
        if (position) {
            // The axes are stored as work coordinates, so a machine position has the offset taken
            // off: MPos 10,20,5 with WCO 1,2,3 gives 9,18,2.
            const double shift[3] = {work ? 0 : offset.x, work ? 0 : offset.y, work ? 0 : offset.z};
            double* axes[3] = {&device.mposX, &device.mposY, &device.mposZ};
            for (int i = 0; i < 3; ++i) {
                if (position->v[i]) {
                    *axes[i] = *position->v[i] - shift[i];
                }
            }
        }
    }
    // The time is noted even for a bare "<>", which has no fields to apply.
    device.lastStatusAt = nowMs;
    return true;
}

// Unlike applyStatusReport, this keeps the number after the colon, because the answer hangs on it:
// "Hold:0" counts as rest and "Hold:1" does not. A state not listed, such as "Run" or "Jog", is
// not rest.
bool reportSaysAtRest(std::string_view report) {
    std::string_view body = trimmed(report);
    if (body.size() < 2 || body.front() != '<') {
        return false;
    }
    body.remove_prefix(1);
    // With neither a bar nor a bracket left, the search gives npos and the rest of the text is
    // taken as the word.
    body = body.substr(0, body.find_first_of("|>"));
    const std::string word = lowerCased(trimmed(body));
    if (word.starts_with("door") || word.starts_with("hold")) {
        return word != "door:2" && word != "door:3" && word != "hold:1";
    }
    return word.starts_with("idle") || word.starts_with("alarm") || word.starts_with("check") ||
           word.starts_with("sleep");
}

}  // namespace pelkor
