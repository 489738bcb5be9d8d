// run_time_estimate.cpp - The estimated run time of a G-code program after every line.
#include "gcode/check/run_time_estimate.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string_view>

#include "model/text/number_text.h"
#include "platform/checked_cast.h"

namespace pelkor {

namespace {

// Replays a program line by line on a simple motion model and records the elapsed time after each
// line. A line is cut at its comment, read into LineWords and applied to the Estimator, which
// carries position, distance mode, motion mode, feed, speed and direction from one line to the
// next, so lines must be applied in program order. The clock runs in seconds without the margin;
// toTimelineMs adds it as each entry is written.
constexpr double kAcceleration = 300;       // mm/s²
constexpr double kTwiceAcceleration = 600;  // the kinematic formulas use 2a
constexpr double kRapidSpeed = 100;         // mm/s
constexpr double kStartFeed = 1000;         // mm/min
constexpr double kMinFeed = 1;
constexpr double kMaxFeed = 50000;
constexpr double kMargin = 1.15;
constexpr double kMsPerSecond = 1000;
constexpr double kShortestMove = 1e-6;  // mm
constexpr double kArcFallbackFactor = 1.35;

// The words of one line that the estimate uses.
struct LineWords {
    // An empty word differs from zero: without X the position stays, while X0 in absolute mode
    // moves to zero. A letter repeated on a line keeps its last readable value.
    std::optional<double> x, y, z, i, j, r, p, f;
    int motion = -1;  // the line's last G0 … G4, or none
    // Tells whether the line held G90 or G91; relative means nothing unless this is set.
    bool relativeChanged = false;
    bool relative = false;
};

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+';
}

bool isUnicodeNumber(UChar32 c) {
    int8_t type = u_charType(c);
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// The length in bytes of the number run starting at `at`: ASCII digits, ".", "-", "+", and
// any other Unicode number character (which then keeps the run from reading as a number).
std::size_t numberRunLength(std::string_view text, std::size_t at, bool& unreadable) {
    std::size_t end = at;
    while (end < text.size()) {
        char c = text[end];
        if (isNumberChar(c)) {
            ++end;
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x80) {
            break;
        }
        std::int32_t next = static_cast<std::int32_t>(end);
        UChar32 code = 0;
        // Decoding advances a copy of the position, so a character that is no number is left
        // outside the run.
        U8_NEXT(text.data(), next, static_cast<std::int32_t>(text.size()), code);
        if (code < 0 || !isUnicodeNumber(code)) {
            break;
        }
        unreadable = true;
        end = static_cast<std::size_t>(next);
    }
    return end - at;
}

void applyGWord(double value, LineWords& words) {
    // A value beyond the integer range means nothing to the estimate.
    std::optional<std::int64_t> code = truncatedInteger<std::int64_t>(value);
    if (!code) {
        return;
    }
    if (*code == 90 || *code == 91) {
        words.relativeChanged = true;
        words.relative = *code == 91;
    } else if (*code >= 0 && *code <= 4) {
        words.motion = static_cast<int>(*code);
    }
}

void applyWord(char letter, double value, LineWords& words) {
    switch (letter) {
        case 'G':
            applyGWord(value, words);
            break;
        case 'X':
            words.x = value;
            break;
        case 'Y':
            words.y = value;
            break;
        case 'Z':
            words.z = value;
            break;
        case 'I':
            words.i = value;
            break;
        case 'J':
            words.j = value;
            break;
        case 'R':
            words.r = value;
            break;
        case 'P':
            words.p = value;
            break;
        case 'F':
            words.f = value;
            break;
        default:
            break;
    }
}

// The part of a line before any comment; nothing for a blank line or a "$" command.
std::optional<std::string_view> commandPart(std::string_view line) {
    line = line.substr(0, line.find(';'));
    line = line.substr(0, line.find('('));
    if (line.empty() || line.front() == '$') {
        return std::nullopt;
    }
    return line;
}

LineWords readWords(std::string_view text) {
    LineWords words;
    std::size_t at = 0;
    while (at < text.size()) {
        char c = text[at];
        if (!isAsciiLetter(c)) {
            ++at;
            continue;
        }
        char letter = static_cast<char>(c & ~0x20);  // upper case
        ++at;
        while (at < text.size() && text[at] == ' ') {
            ++at;
        }
        bool unreadable = false;
        std::size_t length = numberRunLength(text, at, unreadable);
        // A letter without a readable number leaves its word unset, as if it were not on the line.
        // The run is still skipped below, so its digits are not read again.
        if (!unreadable && length > 0) {
            if (std::optional<double> value = parseDecimal(text.substr(at, length))) {
                applyWord(letter, *value, words);
            }
        }
        at += length;
    }
    return words;
}

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

double dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The machine's state between lines. While speed_ is above zero, seconds_ does not yet include the
// braking from that speed: the next move, a dwell or the end of the program adds it, because how
// much is lost depends on what follows.
class Estimator {
  public:
    // Seconds of the modelled run so far.
    double seconds() const { return seconds_; }
    double speed() const { return speed_; }

    void apply(std::string_view line) {
        std::optional<std::string_view> command = commandPart(line);
        if (!command) {
            return;
        }
        LineWords words = readWords(*command);
        if (words.relativeChanged) {
            relative_ = words.relative;
        }
        // A line without a motion word repeats the last G0 to G3. motion_ starts at 0, so
        // coordinates ahead of any motion word are timed as rapids.
        int mode = words.motion >= 0 ? words.motion : motion_;
        // Returning before motion_ is stored keeps a dwell from becoming the repeated mode: after
        // G1, G4 and a bare X10, the last is a G1 again.
        if (mode == 4) {
            dwell(words);
            return;
        }
        motion_ = mode;
        if (words.f && *words.f > 0) {
            feed_ = std::clamp(*words.f, kMinFeed, kMaxFeed);
        }
        bool hasAxis = words.x || words.y || words.z;
        bool isArc = mode == 2 || mode == 3;
        // An arc may have no axis word: G2 I5 ends where it starts and is a full circle.
        bool hasArcWord = isArc && (words.i || words.j || words.r);
        if (hasAxis || hasArcWord) {
            move(mode, words);
        }
    }

  private:
    void dwell(const LineWords& words) {
        if (speed_ > 0) {
            // Braking from v to rest takes v/a seconds over v²/2a mm. Cruising over that distance,
            // already counted by the move, takes v/2a, so v/2a is what remains to be added.
            seconds_ += speed_ / kTwiceAcceleration;
        }
        if (words.p) {
            // A negative dwell takes no time rather than running the clock back.
            double p = std::max(*words.p, 0.0);
            // P from 100 up is read as milliseconds and below that as seconds: P500 adds 0.5 s, P2
            // adds 2 s.
            seconds_ += p >= 100 ? p / kMsPerSecond : p;
        }
        speed_ = 0;
        direction_ = {};
    }

    double target(const std::optional<double>& word, double position) const {
        if (!word) {
            return position;
        }
        return relative_ ? position + *word : *word;
    }

    double arcLength(int mode, const LineWords& words, const Vec3& to, double dx, double dy,
                     double dz) const {
        const double chord = std::hypot(dx, dy);
        double cx = 0;
        double cy = 0;
        bool hasCentre = false;
        if (words.i || words.j) {
            cx = position_.x + words.i.value_or(0);
            cy = position_.y + words.j.value_or(0);
            hasCentre = true;
        } else if (words.r && chord >= 1e-5) {
            double r = *words.r;
            // The centre lies h from the chord's midpoint, at right angles to the chord. From
            // (0,0) to (6,0) with G2 R5, q is 25 - 9 = 16, h is 4, s is -1 and the centre is
            // (3,-4). R-5 flips s, giving (3,4) and the long way round. A negative q means the
            // radius is too short to span the chord.
            double q = r * r - (chord / 2) * (chord / 2);
            if (q >= 0) {
                double h = std::sqrt(q);
                double s = ((mode == 2) != (r >= 0)) ? 1.0 : -1.0;
                cx = (position_.x + to.x) / 2 - (dy / chord) * h * s;
                cy = (position_.y + to.y) / 2 + (dx / chord) * h * s;
                hasCentre = true;
            }
        }
        if (!hasCentre) {
            return kArcFallbackFactor * std::max(0.01, std::hypot(chord, dz));
        }
        double radius = std::hypot(position_.x - cx, position_.y - cy);
        if (radius < 1e-4) {
            return std::hypot(kArcFallbackFactor * std::max(0.01, chord), dz);
        }
        double a0 = std::atan2(position_.y - cy, position_.x - cx);
        double a1 = std::atan2(to.y - cy, to.x - cx);
        // atan2 gives angles within one turn, so the end angle is shifted to lie past the start in
        // the direction of travel. Equal angles also shift, which makes coinciding ends a full
        // turn instead of nothing.
        if (mode == 2 && a1 >= a0) {
            a1 -= 2 * std::numbers::pi;
        } else if (mode == 3 && a1 <= a0) {
            a1 += 2 * std::numbers::pi;
        }
        return std::hypot(radius * std::abs(a1 - a0), dz);
    }

    void move(int mode, const LineWords& words) {
        Vec3 to{target(words.x, position_.x), target(words.y, position_.y),
                target(words.z, position_.z)};
        if (!std::isfinite(to.x) || !std::isfinite(to.y) || !std::isfinite(to.z)) {
            return;  // a move beyond the range of doubles cannot be timed or followed
        }
        double dx = to.x - position_.x;
        double dy = to.y - position_.y;
        double dz = to.z - position_.z;
        bool isArc = mode == 2 || mode == 3;
        double length =
            isArc ? arcLength(mode, words, to, dx, dy, dz) : std::sqrt(dx * dx + dy * dy + dz * dz);
        // The negated comparison also catches NaN. Such a move takes no time and leaves speed and
        // direction alone, so the moves around it still join as if they were adjacent.
        if (!(length > kShortestMove) || !std::isfinite(length)) {
            position_ = to;
            return;
        }
        double topSpeed = mode == 0 ? kRapidSpeed : std::max(feed_, 1.0) / 60;
        // Speeding up over half the length and braking over the other half peaks at sqrt(a *
        // length): a 3 mm move reaches at most 30 mm/s, whatever the feed.
        double v = std::min(std::sqrt(kAcceleration * length), topSpeed);
        // An arc gets the zero vector, so its dot product with any neighbour is 0 and the model
        // stops before and after it.
        Vec3 direction = isArc ? Vec3{} : Vec3{dx / length, dy / length, dz / length};
        double p = speed_;
        double carried = 0;
        if (p > 0) {
            // Speed kept through the corner: all of the lower speed when going straight on, none
            // at a right angle or sharper.
            carried = std::clamp(dot(direction_, direction), 0.0, 1.0) * std::min(p, v);
            seconds_ += (p - carried) * (p - carried) / (kTwiceAcceleration * p);
        }
        // Cruise time plus the extra for speeding up from carried to v. From rest, 100 mm at 100
        // mm/s takes 1 + 100/600 = 1.167 s; a stop afterwards adds another 0.167 s.
        seconds_ += (v - carried) * (v - carried) / (kTwiceAcceleration * v) + length / v;
        speed_ = v;
        direction_ = direction;
        position_ = to;
    }

    Vec3 position_;
    bool relative_ = false;
    int motion_ = 0;
    double feed_ = kStartFeed;
    double speed_ = 0;  // mm/s
    Vec3 direction_;
    double seconds_ = 0;
};

double toTimelineMs(double seconds) {
    return seconds * kMsPerSecond * kMargin;
}

}  // namespace

ExecTimeline buildExecTimeline(std::span<const std::string> lines) {
    ExecTimeline timeline;
    timeline.cum.reserve(lines.size() + 1);
    // The leading zero makes cum[n] the time before line n and cum[n + 1] the time after it.
    timeline.cum.push_back(0);
    Estimator estimator;
    for (const std::string& line : lines) {
        estimator.apply(line);
        timeline.cum.push_back(toTimelineMs(estimator.seconds()));
    }
    // No further move will charge the last braking, so it goes into the final entry. An empty
    // program has speed 0 and keeps its single zero.
    if (estimator.speed() > 0) {
        double stopped = toTimelineMs(estimator.seconds() + estimator.speed() / kTwiceAcceleration);
        timeline.cum.back() = std::max(timeline.cum.back(), stopped);
    }
    return timeline;
}

}  // namespace pelkor
