// contour_builder.cpp - Points gathered into contours: near repeats skipped, meeting ends closed.
#include "geometry/regions/contour_builder.h"

#include <utility>

namespace pelkor::VectorOps {

namespace {

// Collects points into a current list and files it as a contour on finish, which decides between
// open, closed and dropped; take hands over the filed contours and leaves the builder empty of
// them.
constexpr double kRepeatMm = 1e-4;
constexpr double kMeetMm = 0.001;

}  // namespace

void ContourBuilder::add(Point p) {
    if (!current_.empty() && distance(current_.back(), p) < kRepeatMm) {
        return;
    }
    current_.push_back(p);
}

void ContourBuilder::finish(bool closed) {
    bool met = false;
    if (current_.size() >= 2 && distance(current_.front(), current_.back()) < kMeetMm) {
        current_.pop_back();
        met = true;
    }
    const std::size_t n = current_.size();
    if (n >= 3 && (closed || met)) {
        contours_.push_back({std::move(current_), true});
    } else if (!closed && n >= 2) {
        contours_.push_back({std::move(current_), false});
    }
    // Also needed after the moves above, since a moved-from vector has no guaranteed content.
    current_.clear();
}

std::vector<Contour> ContourBuilder::take() {
    return std::exchange(contours_, {});
}

}  // namespace pelkor::VectorOps
