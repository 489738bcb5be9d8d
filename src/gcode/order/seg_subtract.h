// seg_subtract.h - Straight moves and the parts of a move that earlier moves do not cover.
#pragma once

#include <span>
#include <vector>

namespace pelkor::Gcode {

// One straight move from (ax, ay) to (bx, by), millimetres.
struct Seg {
    double ax = 0;
    double ay = 0;
    double bx = 0;
    double by = 0;

    bool operator==(const Seg&) const = default;
};

// What is left of `a` after taking away its overlap with `b`. `b` covers only when both are at
// least `tolerance` long, both ends of `a` lie within `tolerance` of b's line, the two are
// parallel (|cross of unit directions| ≤ 0.02) and they overlap by more than `tolerance`.
// The pieces before and after the overlap (longer than `tolerance`) lie on b's line and keep
// a's direction; nothing when `a` is covered; [a] itself when `b` does not cover it.
std::vector<Seg> subtractCollinear(const Seg& a, const Seg& b, double tolerance);

// `a` with every move of `moves` subtracted in turn, in order.
std::vector<Seg> uncoveredPieces(std::span<const Seg> moves, const Seg& a, double tolerance);

}  // namespace pelkor::Gcode
