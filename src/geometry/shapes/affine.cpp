// affine.cpp - Affine transforms.
#include "geometry/shapes/affine.h"

#include <cmath>

namespace pelkor {

// Builds, chains and inverts affine maps whose chains read left to right, in the order in which
// the steps apply.
Affine Affine::rotation(double radians) {
    double cs = std::cos(radians);
    double sn = std::sin(radians);
    return {cs, sn, -sn, cs, 0, 0};
}

Affine Affine::then(const Affine& n) const {
    return {a * n.a + b * n.c, a * n.b + b * n.d,          c * n.a + d * n.c,
            c * n.b + d * n.d, tx * n.a + ty * n.c + n.tx, tx * n.b + ty * n.d + n.ty};
}

std::optional<Affine> Affine::inverted() const {
    double det = a * d - b * c;
    if (!std::isfinite(det) || det == 0) {
        return std::nullopt;
    }
    Affine inv{d / det, -b / det, -c / det, a / det, 0, 0};
    // The inverse translation is the original one sent through the inverted linear part and
    // negated, so a to d have to be set first.
    inv.tx = -(inv.a * tx + inv.c * ty);
    inv.ty = -(inv.b * tx + inv.d * ty);
    return inv;
}

}  // namespace pelkor
