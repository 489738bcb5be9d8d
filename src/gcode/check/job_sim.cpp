// job_sim.cpp - A G-code program as a timed tool path that answers progress questions.
#include "gcode/check/job_sim.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "gcode/check/line_words.h"
#include "gcode/check/move_timing.h"
#include "gcode/emit/precision_settings.h"
#include "platform/checked_cast.h"
#include "platform/key_value_store.h"

namespace pelkor::JobSim {

namespace {

// Turns program lines into segments with lengths and times, then answers where the tool is at a
// given length, line or time. parse carries position, feed, motion mode and power from line to
// line and adds segments for drawn moves; time spent without drawing is handed to the next
// segment. simulate parses, merges collinear segments and packs them, and pack builds the running
// sums that the Packed queries search. Those sums have one entry more than there are segments, so
// index n stands for the end of the path.
constexpr double kMinSegment = 0.00001;
// A cancelled simulation ends within this many lines.
constexpr std::size_t kLinesBetweenStops = 4096;
// Before the first motion code, a line with bare coordinates has no mode to inherit and is not a
// move.
constexpr std::int64_t kModeNone = -1;
// No machine travels a thousand kilometres or dwells for eleven days: a larger number would let
// lengths and times overflow to infinity, so the simulation reads it as absent.
constexpr double kMaxWordValue = 1e9;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimSpaces(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isMotionCode(std::optional<std::int64_t> g) {
    return g && *g >= 0 && *g <= 3;
}

bool hasXYZ(const Gcode::LineWords& w) {
    return w.has('X') || w.has('Y') || w.has('Z');
}

// With its own G0 to G3, a line needs just an axis or a centre word. Without one it inherits the
// mode, but only if it has an axis word and no M word.
bool isMotionLine(const Gcode::LineWords& w, std::optional<std::int64_t> g, std::int64_t mode) {
    if (isMotionCode(g)) {
        return hasXYZ(w) || w.has('I') || w.has('J');
    }
    return hasXYZ(w) && mode != kModeNone && !w.has('M');
}

// Clears the presence bit and leaves the value, so later has() tests see the word as missing.
void dropHuge(Gcode::LineWords& w) {
    for (int k = 0; k < 26; ++k) {
        if (std::abs(w.value[k]) > kMaxWordValue) {
            w.present &= ~(1U << k);
        }
    }
}

// An axis that is not named stays where it is in both modes. From position 10, "X5" leads to 5 in
// absolute mode and to 15 in relative mode.
double axisTarget(const Gcode::LineWords& w, char letter, double position, bool relative) {
    if (!w.has(letter)) {
        return position;
    }
    return relative ? position + w.get(letter) : w.get(letter);
}

}  // namespace

// "N10 G1 X5 ; cut" becomes "G1 X5". The result is a view into the caller's text and must not
// outlive it. Comments are cut before trimming, so that the blanks in front of them go too.
std::string_view cleanLine(std::string_view line) {
    if (auto at = line.find(';'); at != std::string_view::npos) {
        line = line.substr(0, at);
    }
    if (auto at = line.find('('); at != std::string_view::npos) {
        line = line.substr(0, at);
    }
    line = trimSpaces(line);
    if (line.empty() || line.front() == '%') {
        return {};
    }
    // A single character cannot be a line number with digits, and the test below reads line[1].
    if (line.size() == 1) {
        return line;
    }
    if ((line[0] == 'N' || line[0] == 'n') && isDigit(line[1])) {
        std::size_t i = 1;
        while (i < line.size() &&
               (isDigit(line[i]) || line[i] == '.' || line[i] == '+' || line[i] == '-')) {
            ++i;
        }
        return trimSpaces(line.substr(i));
    }
    return line;
}

ParseResult parse(std::span<const std::string> lines, const KeyValueStore& store) {
    return parse(lines, DeviceProfile::load(store, precisionDeviceType(store)).simMotionLimits());
}

ParseResult parse(std::span<const std::string> lines, const SimMotionLimits& limits,
                  const CancelToken* stop) {
    ParseResult out;
    std::vector<Seg>& segs = out.segs;
    double x = 0, y = 0, z = 0;
    // This feed holds until the program gives one of its own.
    double feed = 1000;
    bool relative = false;
    std::int64_t mode = kModeNone;
    // `power` decides whether a move is drawn and is cleared by M5. `movePower` is the last S on a
    // move line and only affects the speed of G1 moves.
    double power = 0;
    // Until an S word appears, G1 to G3 moves are drawn regardless of power, so a program without
    // power words still shows its path.
    bool powerSeen = false;
    double movePower = 0;
    // Collects dwells and moves that draw nothing until a segment can take them as its lead; what
    // is left at the end becomes trailingMs.
    double pendingMs = 0;
    Gcode::LineWords w;

    for (std::size_t index = 0; index < lines.size(); ++index) {
        if (stop && index % kLinesBetweenStops == 0) {
            stop->throwIfCancelled();
        }
        // At the limit, segments are first merged across lines to make room. Only if that frees
        // nothing is the rest of the program dropped and reported as truncated.
        if (segs.size() >= kSegmentLimit) {
            segs = mergeCollinear(std::move(segs), true);
            if (segs.size() >= kSegmentLimit) {
                out.truncated = true;
                break;
            }
        }
        std::string_view text = cleanLine(lines[index]);
        if (text.empty()) {
            continue;
        }
        Gcode::scanLineWords(text, w);
        w.dropUnreadable();
        dropHuge(w);
        if (w.empty()) {
            continue;
        }
        // A G or M number beyond the integer range is ignored as if absent.
        std::optional<std::int64_t> g = w.code('G');
        if (isMotionCode(g)) {
            mode = *g;
        } else if (g == 4) {
            // A P of 100 or more is read as milliseconds, a smaller one as seconds: P0.5 waits 500
            // ms and P250 waits 250 ms.
            double p = w.get('P');
            pendingMs += p >= 100 ? p : p * 1000;
        } else if (g == 28 || g == 30) {
            // Axis words on this line then count as a rapid move, which takes time but is not
            // drawn.
            mode = 0;
        } else if (g == 90) {
            relative = false;
        } else if (g == 91) {
            relative = true;
        }
        // Comes before the S word is read, so on a line with both, the S value stands.
        if (w.code('M') == 5) {
            power = 0;
        }
        if (w.has('S')) {
            power = w.get('S');
            powerSeen = true;
        }
        // `mode` is already updated here, so an F on a rapid line leaves the cutting feed alone,
        // while "G1 F600" takes effect at once.
        if (w.has('F') && w.get('F') > 0 && mode != 0 && g != 0) {
            feed = std::clamp(w.get('F'), 1.0, 50000.0);
        }
        if (!isMotionLine(w, g, mode)) {
            continue;
        }
        std::int64_t motion = isMotionCode(g) ? *g : mode;
        double tx = axisTarget(w, 'X', x, relative);
        double ty = axisTarget(w, 'Y', y, relative);
        double tz = axisTarget(w, 'Z', z, relative);
        if (w.has('S')) {
            movePower = w.get('S');
        }
        double dx = tx - x, dy = ty - y, dz = tz - z;

        double moveMs = 0;
        std::optional<Gcode::ArcMove> arc;
        if (motion <= 1) {
            if (std::sqrt(dx * dx + dy * dy + dz * dz) > 1e-6) {
                // Feed is per minute and speed per second: F3000 gives 50.
                double speed = motion == 0 ? limits.rapid : std::max(feed, 1.0) / 60;
                if (motion == 1 && movePower > 0) {
                    speed *= limits.cutScale;
                }
                moveMs = Gcode::straightMoveSeconds(dx, dy, speed, limits) * 1000;
            }
        } else {
            bool hasIJ = w.has('I') || w.has('J');
            arc = Gcode::arcMove(x, y, tx, ty, dz, motion == 2, hasIJ, w.get('I'), w.get('J'),
                                 w.read('R'));
            moveMs = Gcode::arcMoveMs(arc->length, feed, limits);
        }

        // Rapids, moves without an axis word and, once an S was seen, moves at a power of 0.5 or
        // less are not drawn.
        bool drawn = motion != 0 && hasXYZ(w) && (!powerSeen || power > 0.5);
        // Marks where this line's segments begin; an unchanged size later means that the line drew
        // nothing.
        std::size_t firstNew = segs.size();
        if (drawn) {
            Seg base;
            base.lineIndex = static_cast<std::int64_t>(index);
            base.feed = std::max(feed, 1.0);
            auto append = [&](double ax, double ay, double bx, double by, double len) {
                Seg s = base;
                s.ax = ax;
                s.ay = ay;
                s.bx = bx;
                s.by = by;
                s.len = len;
                segs.push_back(s);
            };
            if (arc && arc->hasCentre) {
                // One chord for about each 0.7 of arc length, between 3 and 90: a half turn of
                // radius 10 is 31.4 long and gets 44. Without a usable count nothing is drawn and
                // the time is carried on.
                std::optional<std::int64_t> n =
                    truncatedInteger<std::int64_t>(std::abs(arc->sweep) * arc->r / 0.7);
                if (n) {
                    std::int64_t count = std::clamp<std::int64_t>(*n, 3, 90);
                    double px = x, py = y;
                    for (std::int64_t i = 1; i <= count && segs.size() <= kSegmentLimit - 1; ++i) {
                        double a = arc->startAngle +
                                   arc->sweep * static_cast<double>(i) / static_cast<double>(count);
                        double qx = arc->cx + arc->r * std::cos(a);
                        double qy = arc->cy + arc->r * std::sin(a);
                        double len = std::hypot(qx - px, qy - py);
                        if (len >= kMinSegment) {
                            append(px, py, qx, qy, len);
                        }
                        px = qx;
                        py = qy;
                    }
                }
            } else if (segs.size() <= kSegmentLimit - 1) {
                // Straight moves and arcs without a centre come here. Height is left out of the
                // length, so a pure Z move adds no segment but keeps its time.
                double len = std::hypot(dx, dy);
                if (len >= kMinSegment) {
                    append(x, y, tx, ty, len);
                }
            }
        }

        if (segs.size() == firstNew) {
            pendingMs += moveMs;
        } else {
            segs[firstNew].leadMs += pendingMs;
            double sum = 0;
            for (std::size_t k = firstNew; k < segs.size(); ++k) {
                sum += segs[k].len;
            }
            if (sum > 1e-9) {
                for (std::size_t k = firstNew; k < segs.size(); ++k) {
                    // The move's time is shared out by length: 100 ms over chords of 1 and 3 gives
                    // 25 and 75 ms.
                    segs[k].dtMs = moveMs * segs[k].len / sum;
                }
            } else {
                segs[firstNew].dtMs = moveMs;
            }
            pendingMs = 0;
        }
        x = tx;
        y = ty;
        z = tz;
    }
    // A negative dwell could push the sum below zero.
    out.trailingMs = std::max(pendingMs, 0.0);
    return out;
}

// Joins neighbouring segments that run on in the same direction. Without `force` they must come
// from the same line and stay under a length of 8 together; with it both limits fall away.
std::vector<Seg> mergeCollinear(std::vector<Seg> segs, bool force) {
    if (segs.size() <= 2) {
        return segs;
    }
    std::vector<Seg> out;
    out.reserve(segs.size());
    Seg run = segs.front();
    for (std::size_t k = 1; k < segs.size(); ++k) {
        const Seg& next = segs[k];
        double rx = run.bx - run.ax, ry = run.by - run.ay;
        double nx = next.bx - next.ax, ny = next.by - next.ay;
        // The lead must be near zero because a join keeps only the run's own lead. The cross
        // product grows with both lengths, so long segments have to be straighter: for lengths 4
        // and 1 the sine of the angle must stay under 0.02.
        bool joins = (force || next.lineIndex == run.lineIndex) &&
                     std::hypot(next.ax - run.bx, next.ay - run.by) < 0.02 &&
                     std::abs(next.feed - run.feed) < 0.5 && next.leadMs < 0.01 &&
                     std::abs(rx * ny - ry * nx) < 0.08 && rx * nx + ry * ny > 0 &&
                     (force || run.len + next.len < 8);
        if (!joins) {
            out.push_back(run);
            run = next;
            continue;
        }
        std::int64_t first = run.firstLine >= 0 ? run.firstLine : run.lineIndex;
        run.firstLine = first == next.lineIndex ? -1 : first;
        run.bx = next.bx;
        run.by = next.by;
        run.lineIndex = next.lineIndex;
        run.len += next.len;
        run.dtMs += next.dtMs;
    }
    out.push_back(run);
    return out;
}

Packed pack(std::vector<Seg> segs, double trailingMs) {
    Packed p;
    std::size_t n = segs.size();
    p.prefix.assign(n + 1, 0);
    p.prefixDt.assign(n + 1, 0);
    if (n > 0) {
        p.prefixDt[0] = std::max(segs[0].leadMs, 0.0);
    }
    for (std::size_t i = 0; i < n; ++i) {
        p.prefix[i + 1] = p.prefix[i] + segs[i].len;
        double nextLead = i + 1 < n ? std::max(segs[i + 1].leadMs, 0.0) : 0.0;
        // prefixDt[i] is the moment segment i starts to move, after its lead. Leads 5 and 2 with
        // durations 10 and 4 give 5, 17 and 21.
        p.prefixDt[i + 1] = p.prefixDt[i] + std::max(segs[i].dtMs, 0.0) + nextLead;
    }
    // Kept above zero so that it can serve as a divisor.
    p.totalLen = std::max(p.prefix[n], 0.001);
    double total = trailingMs >= 0 ? p.prefixDt[n] + trailingMs : p.prefixDt[n];
    p.totalDt = total > 0 ? total : 0;
    p.segs = std::move(segs);
    return p;
}

const Packed& Packed::empty() {
    static const Packed kEmpty;
    return kEmpty;
}

// For prefix 0, 5, 10 a length of 5 gives segment 1, and 10 or more gives 2, one past the last
// segment, which callers must handle. The negated test also sends NaN to 0.
std::size_t Packed::segmentIndexAtLength(double length) const {
    if (segs.empty() || !(length > 0)) {
        return 0;
    }
    auto it = std::upper_bound(prefix.begin(), prefix.end(), length);
    return static_cast<std::size_t>(it - prefix.begin()) - 1;
}

double Packed::lengthBeforeLine(std::int64_t line) const {
    if (segs.empty() || line <= 0) {
        return 0;
    }
    // The search relies on segments being in line order, which parse and mergeCollinear keep.
    auto it = std::lower_bound(segs.begin(), segs.end(), line,
                               [](const Seg& s, std::int64_t l) { return s.lineIndex < l; });
    return prefix[static_cast<std::size_t>(it - segs.begin())];
}

double Packed::lengthAtLine(std::int64_t line, double totalLength) const {
    if (segs.empty() || line <= 0) {
        return 0;
    }
    double c = lengthBeforeLine(line);
    std::size_t i = segmentIndexAtLength(c);
    if (i == segs.size()) {
        return totalLength;
    }
    const Seg& s = segs[i];
    std::int64_t first = s.firstLine >= 0 ? s.firstLine : s.lineIndex;
    std::int64_t last = s.lineIndex;
    if (first < line && line <= last) {
        double share = static_cast<double>(line - first) / static_cast<double>(last - first + 1);
        return prefix[i] + s.len * std::clamp(share, 0.0, 1.0);
    }
    return c;
}

double Packed::feedAtLength(double length, double totalLength) const {
    if (segs.empty()) {
        return 0;
    }
    if (length >= totalLength) {
        return segs.back().feed;
    }
    // The index can be one past the end when the caller's total is larger than the summed length.
    return segs[std::min(segmentIndexAtLength(length), segs.size() - 1)].feed;
}

Point Packed::pointAtLength(double length) const {
    if (segs.empty()) {
        return {};
    }
    if (!(length > 0)) {
        return {segs.front().ax, segs.front().ay};
    }
    std::size_t i = segmentIndexAtLength(length);
    if (i == segs.size()) {
        return {segs.back().bx, segs.back().by};
    }
    // On a boundary the tool is still at the end of the segment it finished, not yet across an
    // undrawn gap at the start of the next.
    if (i >= 1 && length - prefix[i] <= 1e-6) {
        return {segs[i - 1].bx, segs[i - 1].by};
    }
    const Seg& s = segs[i];
    double f = std::clamp((length - prefix[i]) / std::max(1e-9, s.len), 0.0, 1.0);
    return {s.ax + f * (s.bx - s.ax), s.ay + f * (s.by - s.ay)};
}

double Packed::lengthAtTime(double ms) const {
    std::size_t n = segs.size();
    if (n == 0 || !(ms > 0)) {
        return 0;
    }
    if (totalDt <= 0 || ms >= totalDt) {
        return totalLen;
    }
    if (ms < prefixDt[0]) {
        return 0;
    }
    // The last entry is the end time, not a start, so leaving it out of the search makes `k` a
    // real segment.
    auto end = prefixDt.begin() + static_cast<std::ptrdiff_t>(n);
    std::size_t k =
        static_cast<std::size_t>(std::upper_bound(prefixDt.begin(), end, ms) - prefixDt.begin()) -
        1;
    const Seg& s = segs[k];
    double into = ms - prefixDt[k];
    if (s.dtMs >= 1e-6 && into < s.dtMs) {
        return prefix[k] + std::clamp(into / s.dtMs, 0.0, 1.0) * s.len;
    }
    // Past its own duration the segment is done and the time belongs to the next one's lead, so
    // the tool waits at the boundary.
    return prefix[k + 1];
}

double Packed::timeFractionAtLength(double length) const {
    if (std::isnan(length)) {
        return 0;
    }
    // With a total of 1 ms or less, time says nothing useful and the share of the length is used
    // instead.
    if (!(totalDt > 1)) {
        return std::clamp(length / std::max(0.001, totalLen), 0.0, 1.0);
    }
    if (segs.empty() || length <= 0) {
        return 0;
    }
    if (length >= totalLen - 1e-9) {
        return 1;
    }
    std::size_t i = segmentIndexAtLength(length);
    if (i == segs.size()) {
        return 1;
    }
    const Seg& s = segs[i];
    double f = s.len > 1e-9 ? std::clamp((length - prefix[i]) / s.len, 0.0, 1.0) : 0.0;
    return std::clamp((prefixDt[i] + s.dtMs * f) / totalDt, 0.0, 1.0);
}

Packed simulate(std::span<const std::string> lines, const SimMotionLimits& limits, bool* truncated,
                const CancelToken* stop) {
    ParseResult parsed = parse(lines, limits, stop);
    if (truncated) {
        *truncated = parsed.truncated;
    }
    std::vector<Seg> segs = mergeCollinear(std::move(parsed.segs), false);
    if (stop) {
        stop->throwIfCancelled();
    }
    // Merging across lines blurs which line a segment belongs to, so it is done only when there
    // are too many to draw.
    if (segs.size() > kDrawLimit) {
        segs = mergeCollinear(std::move(segs), true);
    }
    return pack(std::move(segs), parsed.trailingMs);
}

ViewFit viewFit(std::span<const Seg> segs, double viewWidth, double viewHeight, double bedWidth,
                double bedHeight) {
    double minX = std::numeric_limits<double>::infinity();
    double minY = minX;
    double maxX = -minX;
    double maxY = -minX;
    for (const Seg& s : segs) {
        minX = std::min({minX, s.ax, s.bx});
        maxX = std::max({maxX, s.ax, s.bx});
        minY = std::min({minY, s.ay, s.by});
        maxY = std::max({maxY, s.ay, s.by});
    }
    bool finite =
        std::isfinite(minX) && std::isfinite(maxX) && std::isfinite(minY) && std::isfinite(maxY);
    // No segments, coordinates that are not finite, or a path smaller than 0.5 both ways show the
    // whole bed instead.
    if (segs.empty() || !finite || (maxX - minX < 0.5 && maxY - minY < 0.5)) {
        minX = 0;
        minY = 0;
        maxX = std::max(bedWidth, 1.0);
        maxY = std::max(bedHeight, 1.0);
    } else {
        // A nearly vertical path is widened to 1 around its middle so that it keeps a usable
        // extent.
        if (maxX - minX < 1) {
            double c = (minX + maxX) / 2;
            minX = c - 0.5;
            maxX = c + 0.5;
        }
        if (maxY - minY < 1) {
            double c = (minY + maxY) / 2;
            minY = c - 0.5;
            maxY = c + 0.5;
        }
    }
    double width = maxX - minX;
    double height = maxY - minY;
    // A path of 100 by 50 gets 0.06 * 100 + 2 = 8 on each side, which makes the content 116 by 66.
    double pad = 0.06 * std::max(width, height) + 2;
    double availW = std::max(viewWidth - 30, 40.0);
    double availH = std::max(viewHeight - 30, 40.0);
    double contentW = std::max(width + 2 * pad, 1.0);
    double contentH = std::max(height + 2 * pad, 1.0);
    ViewFit fit;
    fit.scale = std::min(availW / contentW, availH / contentH);
    fit.offsetX = (availW - contentW * fit.scale) / 2 + 22 - (minX - pad) * fit.scale;
    // Y is turned over: with y drawn at offsetY - Y * scale, the padded top of the path lands 8
    // plus half the spare height below the upper edge.
    fit.offsetY = (availH - contentH * fit.scale) / 2 + 8 + (maxY + pad) * fit.scale;
    return fit;
}

}  // namespace pelkor::JobSim
