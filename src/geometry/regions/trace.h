// trace.h - Grey images traced to closed outlines; loop smoothing and simplification.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "geometry/shapes/element_outline.h"
#include "geometry/shapes/point.h"

namespace pelkor::VectorOps {

// The outlines of the pixels whose grey value lies between `threshold` and `cutoff` (either
// order, both included), in pixel units (pixel (c, r) covers (c, r)…(c + 1, r + 1), y down).
// Boundaries run through the midpoints between selected and unselected pixel centres
// (marching squares; diagonal neighbours stay apart; the image border counts as unselected,
// so every loop closes). Loops under max(ignoreLess, 0.5) square pixels are dropped; the rest
// are simplified and, with `smooth` (up to 5), smoothed. Each loop is implicitly closed. Empty
// for an empty image or fewer than width × height bytes (extra bytes are ignored).
std::vector<std::vector<Point>> trace(std::span<const std::uint8_t> grey, int width, int height,
                                      const TraceParams& params);

// The working memory of a trace, kept for the next one (the plain `trace` keeps one per thread).
struct TraceBuffers {
    std::vector<std::uint8_t> cells;  // the selection with its border
    std::vector<bool> visited;        // the start points walked
    std::vector<Point> walked;        // the loop being finished
};
// The same with the caller's working memory.
std::vector<std::vector<Point>> trace(std::span<const std::uint8_t> grey, int width, int height,
                                      const TraceParams& params, TraceBuffers& buffers);

// Each edge of the loop (the last back to the first) replaced by its points at one and three
// quarters; fewer than 3 points come back unchanged.
std::vector<Point> chaikinSmooth(std::span<const Point> loop);

// Douglas–Peucker: the ends stay, and of the points between two kept ones the farthest from
// their segment stays when it lies more than `tolerance` from it (the earlier on ties).
std::vector<Point> simplifyPolyline(std::span<const Point> points, double tolerance);
// The indices of the points simplifyPolyline keeps, ascending.
std::vector<std::size_t> simplifiedIndices(std::span<const Point> points, double tolerance);

// The loop cut at its first point and at the point farthest from it, both halves simplified,
// no point repeated; fewer than 5 points come back unchanged.
std::vector<Point> simplifyLoop(std::span<const Point> loop, double tolerance);

}  // namespace pelkor::VectorOps
