// tile_swipe.cpp - What a press and release on a project row of the Home tab come to.
#include "phone/model/home/tile_swipe.h"

#include <cmath>

namespace pelkor {

namespace {

constexpr double kDragStart = 8;         // points before a press becomes a horizontal drag
constexpr double kFullSwipeShare = 0.5;  // of the row's width

}  // namespace

TileRelease tileRelease(double dx, double rowWidth, bool rightToLeft, bool card,
                        bool buttonsShown) {
    if (card || !(std::abs(dx) >= kDragStart)) {
        return buttonsShown ? TileRelease::PutAway : TileRelease::Open;
    }
    const bool towardTrailing = rightToLeft ? dx < 0 : dx > 0;
    if (!towardTrailing) {
        return TileRelease::RevealDelete;
    }
    return std::abs(dx) > rowWidth * kFullSwipeShare ? TileRelease::Archive
                                                     : TileRelease::RevealArchive;
}

}  // namespace pelkor
