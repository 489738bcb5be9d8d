// job_sim.h - A G-code program as a timed tool path that answers progress questions.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/shapes/point.h"
#include "model/device/device_profile.h"
#include "platform/cancel_token.h"

namespace pelkor {
class KeyValueStore;
}

namespace pelkor::JobSim {

// The parser's limit on the path; reaching it merges by force, then cuts the program short.
inline constexpr std::size_t kSegmentLimit = 128000;
// Callers merge by force again when more than this many remain after the normal merge.
inline constexpr std::size_t kDrawLimit = 64000;

// One drawn straight segment.
struct Seg {
    double ax = 0, ay = 0;        // start, mm
    double bx = 0, by = 0;        // end, mm
    double len = 0;               // XY length, mm
    std::int64_t lineIndex = 0;   // source line; the last one of a merged run
    double feed = 1;              // mm/min, at least 1
    double leadMs = 0;            // rapids, dwells and dark moves since the previous drawn segment
    double dtMs = 0;              // time to draw it
    std::int64_t firstLine = -1;  // first source line of a merged run, else -1

    bool operator==(const Seg&) const = default;
};

struct ParseResult {
    std::vector<Seg> segs;
    bool truncated = false;  // cut short at the segment limit
    double trailingMs = 0;   // time after the last drawn segment
};

// The program as drawn segments, timed with `limits`.
ParseResult parse(std::span<const std::string> lines, const SimMotionLimits& limits,
                  const CancelToken* stop = nullptr);
// The same with the motion limits of the device profile of the precision device type.
ParseResult parse(std::span<const std::string> lines, const KeyValueStore& store);

// Runs of nearly collinear neighbours joined; without `force` only within one source line and
// below 8 mm. Lists of at most 2 segments come back unchanged.
std::vector<Seg> mergeCollinear(std::vector<Seg> segs, bool force);

// A segment list with running sums of length and time; every lookup is a binary search.
struct Packed {
    std::vector<Seg> segs;
    std::vector<double> prefix{0};    // path length at the start of segment i; n + 1 entries
    std::vector<double> prefixDt{0};  // time (ms) at which segment i starts to be drawn
    double totalLen = 0.001;
    double totalDt = 0;

    // The shared value of a missing simulation.
    static const Packed& empty();

    double lengthBeforeLine(std::int64_t line) const;
    std::size_t segmentIndexAtLength(double length) const;
    // Path length once the lines 0 … line − 1 are done; merged runs shared out by line.
    double lengthAtLine(std::int64_t line, double totalLength) const;
    double feedAtLength(double length, double totalLength) const;
    Point pointAtLength(double length) const;
    double lengthAtTime(double ms) const;
    double timeFractionAtLength(double length) const;
};

Packed pack(std::vector<Seg> segs, double trailingMs);

// parse, merge, merge by force when above kDrawLimit, pack: what the path views draw. Ends
// with CancelledError once `stop` is cancelled (looked at every few thousand lines).
Packed simulate(std::span<const std::string> lines, const SimMotionLimits& limits,
                bool* truncated = nullptr, const CancelToken* stop = nullptr);

// Draws path point (x, y) at (offsetX + x·scale, offsetY − y·scale).
struct ViewFit {
    double scale = 1;
    double offsetX = 0;
    double offsetY = 0;
};
ViewFit viewFit(std::span<const Seg> segs, double viewWidth, double viewHeight, double bedWidth,
                double bedHeight);

// The line without comments ("; …", "( …" to the end), blanks and its "N" line number; empty
// for lines to skip (blank, comment, "%").
std::string_view cleanLine(std::string_view line);

}  // namespace pelkor::JobSim
