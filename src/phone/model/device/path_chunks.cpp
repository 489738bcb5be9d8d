// path_chunks.cpp - The preview's tool path as screen paths.
#include "phone/model/device/path_chunks.h"

#include <algorithm>
#include <cmath>

#include "model/text/number_text.h"
#include "phone/model/device/job_texts.h"

namespace pelkor {

namespace {

// Turns a packed tool path into subpaths in screen points and splits the drawing at the cursor.
// buildPathRange does the mapping and joining, and buildChunk calls it for fixed blocks of
// segments that can be kept until drawingKey changes. For the part already done, donePlan names
// the whole chunks before the cursor plus a tail range and partial point that fit buildPathRange's
// arguments. Screen y grows downwards, so screenY subtracts where screenX adds.
double screenX(const JobSim::ViewFit& fit, double x) {
    return fit.offsetX + x * fit.scale;
}
double screenY(const JobSim::ViewFit& fit, double y) {
    return fit.offsetY - y * fit.scale;
}

// Tested per axis, not as a distance: ends 0.015 mm apart in both x and y still join, although
// they lie about 0.021 mm apart.
bool gapBetween(double ax, double ay, double bx, double by) {
    return std::abs(ax - bx) > kJoinGapMm || std::abs(ay - by) > kJoinGapMm;
}

// The sign is tested before the cast, because a negative index would wrap to a huge unsigned value
// and end up as count instead of 0.
std::size_t clampIndex(std::int64_t index, std::size_t count) {
    if (index <= 0) {
        return 0;
    }
    return std::min(static_cast<std::size_t>(index), count);
}

}  // namespace

std::string drawingKey(std::string_view simKey, double width, double height,
                       const JobSim::Packed& path) {
    std::string key(simKey);
    key += '|';
    key += formatFixed(std::round(width), 0) + "x" + formatFixed(std::round(height), 0);
    key += '|' + std::to_string(path.segs.size());
    key += '|' + formatFixed(std::trunc(path.totalLen * 1000), 0);
    key += '|';
    if (path.segs.empty()) {
        key += "0,0,0,0";
    } else {
        // Only the outer two ends enter the key, so paths that differ just in between, with equal
        // count and length, must be told apart by simKey.
        const JobSim::Seg& a = path.segs.front();
        const JobSim::Seg& b = path.segs.back();
        key += shortestDecimal(a.ax) + "," + shortestDecimal(a.ay) + "," + shortestDecimal(b.bx) +
               "," + shortestDecimal(b.by);
    }
    return key;
}

void buildPathRange(const JobSim::Packed& path, std::int64_t first, std::int64_t end,
                    std::optional<Point> partial, const JobSim::ViewFit& fit, PathSink& sink) {
    const std::size_t n = path.segs.size();
    const std::size_t stop = clampIndex(end, n);
    const std::size_t start = clampIndex(first, n);
    bool any = false;
    double lastX = 0;
    double lastY = 0;
    // The last end is kept in path units, so whether two segments join does not depend on the zoom
    // in fit.
    for (std::size_t i = start; i < stop; ++i) {
        const JobSim::Seg& s = path.segs[i];
        if (!any || gapBetween(s.ax, s.ay, lastX, lastY)) {
            sink.moveTo(screenX(fit, s.ax), screenY(fit, s.ay));
        }
        sink.lineTo(screenX(fit, s.bx), screenY(fit, s.by));
        any = true;
        lastX = s.bx;
        lastY = s.by;
    }
    if (partial && stop < n) {
        const JobSim::Seg& s = path.segs[stop];
        if (!any || gapBetween(s.ax, s.ay, lastX, lastY)) {
            sink.moveTo(screenX(fit, s.ax), screenY(fit, s.ay));
        }
        sink.lineTo(screenX(fit, partial->x), screenY(fit, partial->y));
    }
}

std::size_t chunkCount(const JobSim::Packed& path) {
    return (path.segs.size() + kChunkSegments - 1) / kChunkSegments;
}

void buildChunk(const JobSim::Packed& path, std::size_t chunk, const JobSim::ViewFit& fit,
                PathSink& sink) {
    const auto from = static_cast<std::int64_t>(chunk * kChunkSegments);
    // The end may pass the last segment, as buildPathRange clamps it: with 5000 segments, chunk 1
    // asks for 4096 to 8192 and stops at 5000.
    buildPathRange(path, from, from + static_cast<std::int64_t>(kChunkSegments), std::nullopt, fit,
                   sink);
}

std::optional<Point> partialCursorPoint(const JobSim::Packed& path, std::size_t index,
                                        double cursor) {
    // The negated comparisons also turn away a cursor that is not a number, and the index is
    // checked before prefix is read with it.
    if (!(cursor > 0) || index >= path.segs.size() || !(cursor > path.prefix[index])) {
        return std::nullopt;
    }
    return path.pointAtLength(cursor);
}

DonePlan donePlan(const JobSim::Packed& path, double cursor) {
    DonePlan plan;
    if (path.segs.empty() || !(cursor > 0)) {
        return plan;
    }
    plan.any = true;
    plan.index = path.segmentIndexAtLength(cursor);
    plan.partial = partialCursorPoint(path, plan.index, cursor);
    // Integer division drops the unfinished chunk: index 10000 gives 2 whole chunks and a tail
    // from 8192. At index 8192 without a partial point there is no tail.
    plan.wholeChunks = plan.index / kChunkSegments;
    plan.tailFrom = plan.wholeChunks * kChunkSegments;
    plan.tail = plan.tailFrom < plan.index || plan.partial.has_value();
    return plan;
}

}  // namespace pelkor
