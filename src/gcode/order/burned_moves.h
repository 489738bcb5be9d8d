// burned_moves.h - The moves burned so far, indexed for the parts of a new move they cover.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "gcode/order/seg_subtract.h"

namespace pelkor::Gcode {

// Gives the same answer as uncoveredPieces over every move added, in order, but looks only at
// moves that can touch the new one: each move is filed by the direction of its line (buckets
// of about 1.4 degrees) and by cells of a frame turned to that direction, so long parallel
// rows (hatches, rasters) a fraction of a millimetre apart do not all meet every query.
class BurnedMoves {
  public:
    explicit BurnedMoves(double tolerance);

    void add(const Seg& move);
    // What is left of `move` after subtracting every move added so far, in the order added.
    std::vector<Seg> uncovered(const Seg& move);

  private:
    struct Frame {
        double ux = 1;  // the bucket's direction
        double uy = 0;
    };
    struct Box {
        double sMin, sMax, rMin, rMax;  // along and across the frame's direction
    };

    int bucketOf(double angle) const;
    Box boxIn(int bucket, const Seg& move) const;
    bool cellRange(const Box& box, double margin, std::int64_t& s0, std::int64_t& s1,
                   std::int64_t& r0, std::int64_t& r1) const;
    static std::uint64_t cellKey(int bucket, std::int64_t s, std::int64_t r);
    // The moves filed within `margin` mm of `move` in the buckets within `halfAngle` of its
    // direction, in the order added; false when the area is too large to be worth indexing.
    bool gather(const Seg& move, double margin, double halfAngle, std::vector<std::uint32_t>& out);
    std::vector<Seg> subtractAll(const std::vector<std::uint32_t>& order, const Seg& move,
                                 double& drift, double& turn) const;

    double tolerance_;
    double alongCell_;
    double acrossCell_;
    std::vector<Seg> moves_;
    std::vector<Frame> frames_;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells_;
    std::vector<std::uint32_t> unfiled_;  // too long or too far out to file
    std::vector<std::uint32_t> stamp_;
    std::uint32_t query_ = 0;
};

}  // namespace pelkor::Gcode
