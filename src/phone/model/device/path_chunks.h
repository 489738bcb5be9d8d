// path_chunks.h - The preview's tool path as screen paths: cached chunks of 4,096 segments, the
// done tail up to the cursor, and the key that says when the chunks must be built again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "gcode/check/job_sim.h"
#include "geometry/shapes/point.h"

namespace pelkor {

inline constexpr std::size_t kChunkSegments = 4096;
// Neighbours whose ends lie closer than this (mm, in x and in y) share one subpath.
inline constexpr double kJoinGapMm = 0.02;

// Receives one path, in screen points.
class PathSink {
  public:
    virtual ~PathSink() = default;
    virtual void moveTo(double x, double y) = 0;
    virtual void lineTo(double x, double y) = 0;
};

// Changes with the path, its identity or the area's size; not with zoom or pan.
std::string drawingKey(std::string_view simKey, double width, double height,
                       const JobSim::Packed& path);

// Segments [first, end) mapped by `fit`, starting a subpath only across gaps above
// kJoinGapMm; then, with `partial` and end below the segment count, the piece from the start of
// segment `end` to `partial`.
void buildPathRange(const JobSim::Packed& path, std::int64_t first, std::int64_t end,
                    std::optional<Point> partial, const JobSim::ViewFit& fit, PathSink& sink);

// How many chunk paths the path needs.
std::size_t chunkCount(const JobSim::Packed& path);
// Chunk `chunk` (segments chunk × 4096 … up to 4096 more) into `sink`.
void buildChunk(const JobSim::Packed& path, std::size_t chunk, const JobSim::ViewFit& fit,
                PathSink& sink);

// The point inside the cursor's segment, or none when the cursor stands at a segment's start,
// is not above 0 or lies past the last segment.
std::optional<Point> partialCursorPoint(const JobSim::Packed& path, std::size_t index,
                                        double cursor);

// What is drawn done for a cursor, given cached chunks: the whole chunks before the cursor, and
// the tail [tailFrom, index) with the partial piece.
struct DonePlan {
    bool any = false;  // the cursor is above 0
    std::size_t index = 0;
    std::size_t wholeChunks = 0;
    std::size_t tailFrom = 0;
    bool tail = false;
    std::optional<Point> partial;
};
DonePlan donePlan(const JobSim::Packed& path, double cursor);

}  // namespace pelkor
