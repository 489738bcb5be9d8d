// seg_subtract.cpp - Straight moves and the parts of a move that earlier moves do not cover.
#include "gcode/order/seg_subtract.h"

#include <algorithm>
#include <cmath>

namespace pelkor::Gcode {

namespace {

// Cuts out of a straight move the stretches that other moves run over. One subtraction projects
// the move onto the covering one's direction, compares the two as intervals on that axis and turns
// what sticks out back into points. For a list of moves, the remainders of one subtraction are the
// input of the next, so several partial covers can together remove a move.
constexpr double kParallelCross = 0.02;

bool isFinite(const Seg& s) {
    return std::isfinite(s.ax) && std::isfinite(s.ay) && std::isfinite(s.bx) && std::isfinite(s.by);
}

}  // namespace

std::vector<Seg> subtractCollinear(const Seg& a, const Seg& b, double tolerance) {
    // A move that is not finite cannot be measured: it is never covered.
    if (!isFinite(a) || !isFinite(b) || std::isnan(tolerance)) {
        return {a};
    }
    const double bLength = std::hypot(b.bx - b.ax, b.by - b.ay);
    const double aLength = std::hypot(a.bx - a.ax, a.by - a.ay);
    // The tests against 0 matter when the tolerance is 0 or less: a zero-length move would
    // otherwise divide by zero in the unit directions below.
    if (tolerance > bLength || tolerance > aLength || !(bLength > 0) || !(aLength > 0)) {
        return {a};
    }
    const double ux = (b.bx - b.ax) / bLength;
    const double uy = (b.by - b.ay) / bLength;
    auto offLine = [&](double px, double py) {
        return std::abs((px - b.ax) * uy - (py - b.ay) * ux);
    };
    if (offLine(a.ax, a.ay) > tolerance || offLine(a.bx, a.by) > tolerance) {
        return {a};
    }
    const double vx = (a.bx - a.ax) / aLength;
    const double vy = (a.by - a.ay) / aLength;
    // The cross product of two unit vectors is the sine of their angle; its absolute value lets a
    // move in the opposite direction count as parallel too.
    if (std::abs(vx * uy - vy * ux) > kParallelCross) {
        return {a};
    }
    // Positions of a's ends along b, which itself spans 0 to bLength. With b from (0, 0) to (10,
    // 0), a from (15, 0) to (5, 0) and tolerance 0.1, s1 is 15 and s2 is 5; the overlap is 5 to
    // 10, and the remainder 10 to 15 is flipped to run from (15, 0) to (10, 0).
    const double s1 = (a.ax - b.ax) * ux + (a.ay - b.ay) * uy;
    const double s2 = (a.bx - b.ax) * ux + (a.by - b.ay) * uy;
    const double lo = std::min(s1, s2);
    const double hi = std::max(s1, s2);
    const double start = std::max(lo, 0.0);
    const double end = std::min(bLength, hi);
    if (end - start <= tolerance) {
        return {a};
    }
    const bool alongB = s2 >= s1;
    std::vector<Seg> pieces;
    auto addPiece = [&](double p, double q) {
        if (q - p <= tolerance) {
            return;
        }
        Seg piece{b.ax + p * ux, b.ay + p * uy, b.ax + q * ux, b.ay + q * uy};
        if (!alongB) {
            piece = Seg{piece.bx, piece.by, piece.ax, piece.ay};
        }
        pieces.push_back(piece);
    };
    if (lo < start - tolerance) {
        addPiece(lo, start);
    }
    if (hi > end + tolerance) {
        addPiece(end, hi);
    }
    return pieces;
}

std::vector<Seg> uncoveredPieces(std::span<const Seg> moves, const Seg& a, double tolerance) {
    std::vector<Seg> pieces{a};
    std::vector<Seg> next;
    for (const Seg& move : moves) {
        next.clear();
        for (const Seg& piece : pieces) {
            std::vector<Seg> left = subtractCollinear(piece, move, tolerance);
            next.insert(next.end(), left.begin(), left.end());
        }
        pieces.swap(next);
        if (pieces.empty()) {
            break;
        }
    }
    return pieces;
}

}  // namespace pelkor::Gcode
