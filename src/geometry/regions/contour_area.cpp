// contour_area.cpp - Shoelace areas of point lists and contour lists.
#include "geometry/regions/contour_area.h"

#include <cmath>

namespace pelkor::VectorOps {

// Computes shoelace areas; the total over several contours adds signed values and drops the sign
// at the end, so a hole reduces the area only if it winds against its outer contour.
double signedArea(std::span<const Point> points) {
    const std::size_t n = points.size();
    if (n < 3) {
        return 0;
    }
    double sum = 0;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        sum += cross(points[j], points[i]);
    }
    return sum / 2;
}

double polygonArea(const std::vector<Contour>& contours) {
    double sum = 0;
    for (const Contour& contour : contours) {
        sum += signedArea(contour.pts);
    }
    return std::abs(sum);
}

}  // namespace pelkor::VectorOps
