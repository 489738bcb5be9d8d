// burned_moves.cpp - The moves burned so far, indexed for the parts of a new move they cover.
#include "gcode/order/burned_moves.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pelkor::Gcode {

namespace {

// Finds which parts of a new move are not yet covered by earlier ones, without comparing it with
// each of them. add files a move under its direction and the grid cells it crosses; uncovered
// gathers nearby candidates and subtracts them in the order added. Since subtraction can shift a
// piece sideways or turn it, uncovered widens its search and starts again until the result shows
// that the search was wide enough. Queries write stamp_ and query_, so even two calls of uncovered
// on one object must not overlap.
constexpr int kBuckets = 50;
// Line directions span half a turn, so 50 buckets are 3.6 degrees wide each.
constexpr double kBucketWidth = std::numbers::pi / kBuckets;
// The widest angle between two lines that still count as parallel: asin(0.02).
const double kParallelAngle = std::asin(0.02);
constexpr double kStartHalfAngle = 0.03;
constexpr double kMaxCoordinate = 5e5;  // mm; moves beyond are checked against every query
constexpr double kMaxCellsPerMove = 4096;
constexpr double kMaxCellsPerQuery = 65536;
// Coordinates below 5e5 mm and cells at least 1 mm wide keep cell indices within about ±500,000.
// Adding 2^23 makes them positive and still below 2^24, as cellKey needs.
constexpr std::int64_t kCellOffset = std::int64_t{1} << 23;

// Folds the direction into 0 up to but not including π, so a move and its reverse share an angle.
// The second test must follow the first: a tiny negative angle plus π can round to π itself.
double lineAngle(const Seg& s) {
    double angle = std::atan2(s.by - s.ay, s.bx - s.ax);
    if (angle < 0) {
        angle += std::numbers::pi;
    }
    if (angle >= std::numbers::pi) {
        angle -= std::numbers::pi;
    }
    return angle;
}

double angleBetweenLines(double a, double b) {
    double d = std::fmod(std::abs(a - b), std::numbers::pi);
    return std::min(d, std::numbers::pi - d);
}

double distanceToSeg(double px, double py, const Seg& s) {
    double dx = s.bx - s.ax;
    double dy = s.by - s.ay;
    double lengthSquared = dx * dx + dy * dy;
    // A move of zero length has no direction to project on, so its first end is used.
    double t = lengthSquared > 0 ? ((px - s.ax) * dx + (py - s.ay) * dy) / lengthSquared : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (s.ax + t * dx), py - (s.ay + t * dy));
}

double length(const Seg& s) {
    return std::hypot(s.bx - s.ax, s.by - s.ay);
}

bool isFinite(const Seg& s) {
    return std::isfinite(s.ax) && std::isfinite(s.ay) && std::isfinite(s.bx) && std::isfinite(s.by);
}

}  // namespace

BurnedMoves::BurnedMoves(double tolerance)
    : tolerance_(tolerance),
      alongCell_(std::max(16.0, 10 * tolerance)),
      acrossCell_(std::max(1.0, tolerance)) {
    frames_.reserve(kBuckets);
    for (int k = 0; k < kBuckets; ++k) {
        // The frame points along the middle of its bucket, so a move filed there deviates from it
        // by at most 1.8 degrees and its box stays narrow across.
        double angle = (k + 0.5) * kBucketWidth;
        frames_.push_back(Frame{std::cos(angle), std::sin(angle)});
    }
}

int BurnedMoves::bucketOf(double angle) const {
    // The quotient may round up to 50 for an angle just under π; the wrap sends it to bucket 0.
    int k = static_cast<int>(std::floor(angle / kBucketWidth));
    return ((k % kBuckets) + kBuckets) % kBuckets;
}

BurnedMoves::Box BurnedMoves::boxIn(int bucket, const Seg& move) const {
    const Frame& f = frames_[static_cast<std::size_t>(bucket)];
    double s1 = move.ax * f.ux + move.ay * f.uy;
    double s2 = move.bx * f.ux + move.by * f.uy;
    double r1 = move.ay * f.ux - move.ax * f.uy;
    double r2 = move.by * f.ux - move.bx * f.uy;
    return Box{std::min(s1, s2), std::max(s1, s2), std::min(r1, r2), std::max(r1, r2)};
}

bool BurnedMoves::cellRange(const Box& box, double margin, std::int64_t& s0, std::int64_t& s1,
                            std::int64_t& r0, std::int64_t& r1) const {
    double limit = kMaxCoordinate;
    // Written as a negated "less than" so that NaN fails as well; the casts below would be
    // undefined for values out of range.
    if (!(std::abs(box.sMin) + margin < limit && std::abs(box.sMax) + margin < limit &&
          std::abs(box.rMin) + margin < limit && std::abs(box.rMax) + margin < limit)) {
        return false;
    }
    s0 = static_cast<std::int64_t>(std::floor((box.sMin - margin) / alongCell_));
    s1 = static_cast<std::int64_t>(std::floor((box.sMax + margin) / alongCell_));
    r0 = static_cast<std::int64_t>(std::floor((box.rMin - margin) / acrossCell_));
    r1 = static_cast<std::int64_t>(std::floor((box.rMax + margin) / acrossCell_));
    return true;
}

std::uint64_t BurnedMoves::cellKey(int bucket, std::int64_t s, std::int64_t r) {
    // The bucket sits above bit 48, s in bits 24 to 47 and r in bits 0 to 23, so distinct cells
    // get distinct keys.
    return (static_cast<std::uint64_t>(bucket) << 48) |
           (static_cast<std::uint64_t>(s + kCellOffset) << 24) |
           static_cast<std::uint64_t>(r + kCellOffset);
}

void BurnedMoves::add(const Seg& move) {
    // Each move takes an index, even one that is never filed, which keeps moves_ and stamp_ in
    // step.
    const auto index = static_cast<std::uint32_t>(moves_.size());
    moves_.push_back(move);
    stamp_.push_back(0);
    // A move shorter than the tolerance, or one that is not finite, never covers anything.
    if (!isFinite(move) || !(length(move) >= tolerance_) || !(length(move) > 0)) {
        return;
    }
    int bucket = bucketOf(lineAngle(move));
    std::int64_t s0, s1, r0, r1;
    // With a tolerance up to 1 mm, a move from (0, 0) to (1000, 0) takes 63 × 33 = 2079 cells and
    // is filed; one twice as long exceeds the limit and joins unfiled_.
    if (!cellRange(boxIn(bucket, move), 0, s0, s1, r0, r1) ||
        double(s1 - s0 + 1) * double(r1 - r0 + 1) > kMaxCellsPerMove) {
        unfiled_.push_back(index);
        return;
    }
    for (std::int64_t s = s0; s <= s1; ++s) {
        for (std::int64_t r = r0; r <= r1; ++r) {
            cells_[cellKey(bucket, s, r)].push_back(index);
        }
    }
}

bool BurnedMoves::gather(const Seg& move, double margin, double halfAngle,
                         std::vector<std::uint32_t>& out) {
    // When the counter wraps to 0, old stamps could match new queries, so they are all cleared. 0
    // is kept for "not taken yet".
    if (++query_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0);
        query_ = 1;
    }
    auto take = [&](std::uint32_t index) {
        if (stamp_[index] != query_) {
            stamp_[index] = query_;
            out.push_back(index);
        }
    };
    const double angle = lineAngle(move);
    // low may be negative and high may pass the last bucket. For angle 0.01 and half-angle 0.03
    // they are -1 and 0, which the loop wraps to buckets 49 and 0.
    int low = static_cast<int>(std::floor((angle - halfAngle) / kBucketWidth));
    int high = static_cast<int>(std::floor((angle + halfAngle) / kBucketWidth));
    if (high - low + 1 >= kBuckets) {
        low = 0;
        high = kBuckets - 1;
    }
    double cells = 0;
    for (int k = low; k <= high; ++k) {
        int bucket = ((k % kBuckets) + kBuckets) % kBuckets;
        std::int64_t s0, s1, r0, r1;
        if (!cellRange(boxIn(bucket, move), margin, s0, s1, r0, r1)) {
            // out may be partly filled here; the caller replaces it with the full list.
            return false;
        }
        cells += double(s1 - s0 + 1) * double(r1 - r0 + 1);
        if (cells > kMaxCellsPerQuery) {
            return false;
        }
        for (std::int64_t s = s0; s <= s1; ++s) {
            for (std::int64_t r = r0; r <= r1; ++r) {
                auto found = cells_.find(cellKey(bucket, s, r));
                if (found == cells_.end()) {
                    continue;
                }
                for (std::uint32_t index : found->second) {
                    take(index);
                }
            }
        }
    }
    for (std::uint32_t index : unfiled_) {
        take(index);
    }
    // Cells yield indices in no useful order, and subtraction depends on the order in which the
    // moves were added.
    std::sort(out.begin(), out.end());
    return true;
}

std::vector<Seg> BurnedMoves::subtractAll(const std::vector<std::uint32_t>& order, const Seg& move,
                                          double& drift, double& turn) const {
    const double angle = lineAngle(move);
    drift = 0;
    turn = 0;
    std::vector<Seg> pieces{move};
    std::vector<Seg> next;
    for (std::uint32_t index : order) {
        next.clear();
        for (const Seg& piece : pieces) {
            std::vector<Seg> left = subtractCollinear(piece, moves_[index], tolerance_);
            for (const Seg& part : left) {
                // An unchanged part adds nothing to drift or turn.
                if (part == piece) {
                    continue;
                }
                // A new piece lies on the covering move's line: it may have moved off `move`.
                drift = std::max({drift, distanceToSeg(part.ax, part.ay, move),
                                  distanceToSeg(part.bx, part.by, move)});
                turn = std::max(turn, angleBetweenLines(lineAngle(part), angle));
            }
            next.insert(next.end(), left.begin(), left.end());
        }
        pieces.swap(next);
        if (pieces.empty()) {
            break;
        }
    }
    return pieces;
}

std::vector<Seg> BurnedMoves::uncovered(const Seg& move) {
    if (!isFinite(move) || std::isnan(tolerance_) || !(length(move) >= tolerance_) ||
        !(length(move) > 0)) {
        return {move};
    }
    // The small addend keeps the strict margin test below passable when the tolerance is 0.
    double margin = 2.5 * tolerance_ + 1e-9;
    double halfAngle = kStartHalfAngle;
    std::vector<std::uint32_t> order;
    while (true) {
        order.clear();
        double drift = 0;
        double turn = 0;
        if (!gather(move, margin, halfAngle, order)) {
            order.resize(moves_.size());
            for (std::size_t i = 0; i < order.size(); ++i) {
                order[i] = static_cast<std::uint32_t>(i);
            }
            return subtractAll(order, move, drift, turn);
        }
        std::vector<Seg> pieces = subtractAll(order, move, drift, turn);
        // Every move left out lies farther than the tolerance from every piece there was, so
        // it could not have changed any of them.
        if (drift + tolerance_ < margin && turn + kParallelAngle < halfAngle) {
            return pieces;
        }
        // With tolerance 0.1 the first margin is 0.25; a drift of 0.16 needs more than 0.26, so
        // the next round searches 0.36.
        margin = drift + 2 * tolerance_ + 1e-6;
        halfAngle = turn + kParallelAngle + 0.01;
    }
}

}  // namespace pelkor::Gcode
