// affine.h - A two-dimensional affine transform of six numbers.
#pragma once

#include <optional>

#include "geometry/shapes/point.h"

namespace pelkor {

// Maps (x, y) to (a·x + c·y + tx, b·x + d·y + ty). `then` composes: t1.then(t2) applies t1
// first, then t2.
struct Affine {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double tx = 0;
    double ty = 0;

    static constexpr Affine identity() { return {}; }
    static constexpr Affine translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
    static constexpr Affine scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Counter-clockwise by `radians` with y upward: the matrix (cos, sin, −sin, cos, 0, 0).
    static Affine rotation(double radians);

    Point map(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Maps a vector: the linear part only.
    Point mapVector(Point v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    Affine then(const Affine& next) const;
    // Nothing when the transform is singular or not finite.
    std::optional<Affine> inverted() const;
    bool isIdentity() const { return *this == Affine{}; }

    bool operator==(const Affine&) const = default;
};

}  // namespace pelkor
