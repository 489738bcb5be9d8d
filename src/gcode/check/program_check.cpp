// program_check.cpp - The check of a G-code program before a job: errors, warnings, run time, bed.
#include "gcode/check/program_check.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <unordered_set>

#include "gcode/check/line_words.h"
#include "gcode/check/move_timing.h"
#include "gcode/check/program_text.h"
#include "gcode/emit/precision_settings.h"
#include "platform/checked_cast.h"
#include "platform/key_value_store.h"

namespace pelkor::Gcode {

namespace {

// Walks a program line by line with modal state, either for errors, warnings and run time (check)
// or for the first point off the bed (firstOutOfBedPoint). Both strip comments with cleanLine,
// refill one LineWords table, update the motion mode and the absolute or relative switch, and only
// then work out the target, so a G word acts on the coordinates of its own line. The position
// moves on after the move has been handled. kModeUnset means that no G0 to G3 has been seen yet;
// bare coordinates are then no move.
constexpr std::int64_t kModeUnset = -1;

// The line without its comment, trimmed; empty for blank and comment lines. `trimmed` receives
// the line trimmed but with any trailing comment (empty for a comment line).
std::string_view cleanLine(std::string_view line, std::string_view& trimmed) {
    trimmed = trimBlanks(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '(') {
        trimmed = {};
        return {};
    }
    std::string_view text = trimmed;
    if (auto at = text.find(';'); at != std::string_view::npos) {
        text = text.substr(0, at);
    }
    if (auto at = text.find('('); at != std::string_view::npos) {
        text = text.substr(0, at);
    }
    return trimBlanks(text);
}

bool isMotionCode(std::optional<std::int64_t> g) {
    return g && *g >= 0 && *g <= 3;
}

bool hasXYZ(const LineWords& w) {
    return w.has('X') || w.has('Y') || w.has('Z');
}

// A coordinate of the target: the word's value (absolute) or the position moved by it.
double targetAxis(const LineWords& w, char letter, double position, bool relative) {
    if (!w.has(letter)) {
        return position;
    }
    // get gives 0 for an unreadable number, so such a word leaves the axis where it is in relative
    // mode and sends it to 0 in absolute mode.
    return relative ? position + w.get(letter) : w.get(letter);
}

bool outsideBed(Point p, double width, double height) {
    constexpr double kSlack = 0.05;
    return p.x < -kSlack || p.x > width + kSlack || p.y < -kSlack || p.y > height + kSlack;
}

// Whether the text holds "G53" in either case.
bool mentionsMachineCoordinates(std::string_view text) {
    for (std::size_t at = text.find("53"); at != std::string_view::npos;
         at = text.find("53", at + 1)) {
        if (at > 0 && (text[at - 1] == 'G' || text[at - 1] == 'g')) {
            return true;
        }
    }
    return false;
}

double wrapTurn(double angle) {
    constexpr double kTurn = 2 * std::numbers::pi;
    double a = std::fmod(angle, kTurn);
    // fmod keeps the sign of the angle, so −π/2 needs a full turn added to become 3π/2.
    return a < 0 ? a + kTurn : a;
}

// Whether the direction `theta` (in [0, 2π)) lies on the arc from a0 to a1 (both in [0, 2π)).
bool arcPassesAngle(double theta, double a0, double a1, bool clockwise) {
    constexpr double kEps = 1e-6;
    // Clockwise the angle falls from a0 to a1. If a1 is the larger one, the arc crosses direction
    // 0 and covers two pieces of the range: from 1 to 5 clockwise it contains 0 but not 3.
    // Counter-clockwise mirrors this.
    if (clockwise) {
        return a1 <= a0 ? (a1 - kEps <= theta && theta <= a0 + kEps)
                        : (theta <= a0 + kEps || theta >= a1 - kEps);
    }
    return a0 <= a1 ? (a0 - kEps <= theta && theta <= a1 + kEps)
                    : (theta >= a0 - kEps || theta <= a1 + kEps);
}

}  // namespace

std::vector<std::string> uniqueInOrder(std::vector<std::string> items) {
    std::unordered_set<std::string> seen;
    std::vector<std::string> out;
    out.reserve(items.size());
    for (std::string& item : items) {
        // insert copies the string into the set, so the original can still be moved out
        // afterwards.
        if (seen.insert(item).second) {
            out.push_back(std::move(item));
        }
    }
    return out;
}

CheckResult check(std::span<const std::string> lines, const KeyValueStore& store) {
    return check(lines, DeviceProfile::load(store, precisionDeviceType(store)).simMotionLimits());
}

CheckResult check(std::span<const std::string> lines, const SimMotionLimits& limits) {
    CheckResult result;
    if (lines.empty()) {
        result.errors.emplace_back(kCheckEmpty);
        return result;
    }
    std::int64_t mode = kModeUnset;
    bool relative = false;
    double x = 0, y = 0, z = 0;
    double power = 0;
    double feed = 1000;
    double totalMinutes = 0;
    bool moved = false, commaDecimals = false, laserOn = false;
    std::vector<std::string> warnings;
    LineWords w;

    for (const std::string& line : lines) {
        std::string_view trimmed;
        std::string_view text = cleanLine(line, trimmed);
        if (!commaDecimals && !trimmed.empty() && hasCommaDecimal(trimmed)) {
            commaDecimals = true;
        }
        if (text.empty()) {
            continue;
        }
        scanLineWords(text, w);
        if (w.empty()) {
            continue;
        }
        std::optional<std::int64_t> g = w.code('G');
        if (isMotionCode(g)) {
            mode = *g;
        } else if (g == 4) {
            if (w.has('P')) {
                double p = w.get('P');
                // P from 100 up is taken as milliseconds and below that as seconds: P500 waits 500
                // ms, P2 waits 2000 ms.
                totalMinutes += (p >= 100 ? p : p * 1000) / 60000;
            }
        } else if (g == 20) {
            warnings.emplace_back(kCheckInches);
        } else if (g == 90) {
            relative = false;
        } else if (g == 91) {
            relative = true;
        }
        // mode already includes this line's G word, so the F of "G0 F6000" leaves the feed for
        // later cuts alone, while "G1 F6000" sets it. Zero, negative and unreadable values keep
        // the old feed.
        if (w.has('F') && w.get('F') > 0 && mode != 0) {
            feed = std::clamp(w.get('F'), 1.0, 50000.0);
        }
        // With its own G0 to G3 a line needs an axis or a centre offset, so "G1 F1000" is no move
        // but the full circle "G2 I5" is. Without one, coordinates continue the modal move unless
        // an M word is present.
        bool motion = isMotionCode(g) ? (hasXYZ(w) || w.has('I') || w.has('J'))
                                      : (hasXYZ(w) && mode != kModeUnset && !w.has('M'));
        if (motion) {
            std::int64_t moveMode = isMotionCode(g) ? *g : mode;
            double tx = targetAxis(w, 'X', x, relative);
            double ty = targetAxis(w, 'Y', y, relative);
            double tz = targetAxis(w, 'Z', z, relative);
            if (w.has('S')) {
                power = w.get('S');
            }
            double dx = tx - x, dy = ty - y, dz = tz - z;
            double dist = std::sqrt(dx * dx + dy * dy + dz * dz);
            ++result.motionLines;
            // A straight move to the current position counts as a motion line but not as movement,
            // so a program made only of these still gets the no-motion error. Arcs pass at zero
            // distance because that is a full circle.
            if (!(dist <= 1e-6 && moveMode <= 1)) {
                moved = true;
                double ms = 0;
                if (moveMode <= 1) {
                    double base = moveMode == 0 ? limits.rapid : std::max(feed, 1.0) / 60;
                    double speed = (moveMode == 1 && power > 0) ? base * limits.cutScale : base;
                    ms = straightMoveSeconds(dx, dy, speed, limits) * 1000;
                } else {
                    bool hasIJ = w.has('I') || w.has('J');
                    ArcMove arc = arcMove(x, y, tx, ty, dz, moveMode == 2, hasIJ, w.get('I'),
                                          w.get('J'), w.read('R'));
                    ms = arcMoveMs(arc.length, feed, limits);
                }
                totalMinutes += ms / 60000;
            }
            x = tx;
            y = ty;
            z = tz;
        }
        std::optional<std::int64_t> m = w.code('M');
        // mode is modal here, so a line with just "S500" after a G1 also counts as laser on.
        if (m == 3 || m == 4 || (w.has('S') && w.get('S') > 0 && mode == 1)) {
            laserOn = true;
        }
    }

    std::vector<std::string> errors;
    if (commaDecimals) {
        errors.emplace_back(kCheckCommaDecimals);
    }
    if (!moved || result.motionLines == 0) {
        errors.emplace_back(kCheckNoMotion);
    }
    if (!laserOn) {
        warnings.emplace_back(kCheckNoLaser);
    }
    result.errors = uniqueInOrder(std::move(errors));
    result.warnings = uniqueInOrder(std::move(warnings));
    if (result.warnings.size() > 8) {
        result.warnings.resize(8);
    }
    double ms = totalMinutes * 60000;
    if (std::isnan(ms) || ms <= 0) {
        result.estimateMs = 0;
    } else {
        // Beyond the integer range the estimate stays at its largest value.
        result.estimateMs =
            truncatedInteger<std::int64_t>(ms).value_or(std::numeric_limits<std::int64_t>::max());
    }
    result.lineCount = static_cast<std::int64_t>(lines.size());
    result.ok = result.errors.empty();
    return result;
}

OutOfBedPoint firstOutOfBedPoint(std::span<const std::string> lines, double width, double height,
                                 InchSwitch inches) {
    std::int64_t mode = kModeUnset;
    bool relative = false;
    double x = 0, y = 0;
    // Positions stay in program units; only the bed test and the returned point are scaled to mm.
    double mmPerUnit = 1;
    auto outside = [&](Point p) {
        return outsideBed({p.x * mmPerUnit, p.y * mmPerUnit}, width, height);
    };
    auto inMm = [&](Point p) {
        return std::optional<Point>{Point{p.x * mmPerUnit, p.y * mmPerUnit}};
    };
    LineWords w;
    for (const std::string& line : lines) {
        std::string_view trimmed;
        std::string_view text = cleanLine(line, trimmed);
        if (text.empty()) {
            continue;
        }
        scanLineWords(text, w);
        if (w.empty()) {
            continue;
        }
        std::optional<std::int64_t> g = w.code('G');
        if (isMotionCode(g)) {
            mode = *g;
        } else if (g == 20) {
            // Ends the scan at the first G20 with an empty Point, before this line's coordinates
            // are tested; a scan that finds nothing ends with nullopt instead.
            if (inches == InchSwitch::refused) {
                return std::optional<Point>{};
            }
            mmPerUnit = 25.4;
        } else if (g == 21) {
            mmPerUnit = 1;
        } else if (g == 90) {
            relative = false;
        } else if (g == 91) {
            relative = true;
        }
        // The text is searched because the table keeps only the last G word: "G53 G0 X5" has G 0.
        // The test comes after the modal updates, so a mode set on such a line still holds for the
        // next ones, while its coordinates neither get tested nor change the position.
        if (mentionsMachineCoordinates(text)) {
            continue;
        }
        std::int64_t moveMode = kModeUnset;
        if (isMotionCode(g)) {
            moveMode = *g;
        } else if (mode != kModeUnset && (w.has('X') || w.has('Y') || w.has('I') || w.has('J'))) {
            moveMode = mode;
        } else {
            continue;
        }
        Point target{targetAxis(w, 'X', x, relative), targetAxis(w, 'Y', y, relative)};
        if (outside(target)) {
            return inMm(target);
        }
        if (moveMode >= 2) {
            double i = w.get('I'), j = w.get('J');
            double r = std::hypot(i, j);
            if (r >= 1e-4) {
                Point centre{x + i, y + j};
                double chord = std::hypot(target.x - x, target.y - y);
                double a0 = wrapTurn(std::atan2(y - centre.y, x - centre.x));
                double a1 = wrapTurn(std::atan2(target.y - centre.y, target.x - centre.x));
                double gap = std::abs(a0 - a1);
                constexpr double kHalfPi = std::numbers::pi / 2;
                // A circle reaches furthest in these four directions, so they and the end point
                // suffice against an upright rectangle. Clockwise from (0, 10) to (20, 10) with I
                // 10, the centre is (10, 10) and the arc passes (10, 20), which is off a bed 15
                // high although both ends are on it.
                for (double angle : {0.0, kHalfPi, std::numbers::pi, -kHalfPi}) {
                    double theta = wrapTurn(angle);
                    // A chord this short is taken as a full circle, which passes all four
                    // directions; the two nearly equal angles could not tell it from a tiny arc.
                    bool counts = chord < 0.02 ||
                                  (gap >= 0.001 && arcPassesAngle(theta, a0, a1, moveMode == 2));
                    if (!counts) {
                        continue;
                    }
                    // The extreme point of the angle itself, exact at the axis directions.
                    Point p{centre.x + r * std::cos(angle), centre.y + r * std::sin(angle)};
                    if (outside(p)) {
                        return inMm(p);
                    }
                }
            }
        }
        x = target.x;
        y = target.y;
    }
    return std::nullopt;
}

}  // namespace pelkor::Gcode
