// tile_swipe.h - What a press and release on a project row of the Home tab come to: a tap, or a
// swipe that shows or runs the row's archive and delete buttons.
#pragma once

namespace pelkor {

enum class TileRelease {
    Open,           // a tap: the project opens
    PutAway,        // a tap on a row whose buttons show: they go first
    RevealArchive,  // a short swipe toward the trailing edge
    Archive,        // a swipe over half the row toward the trailing edge archives at once
    RevealDelete,   // any swipe toward the leading edge; deleting always asks
};

// The pointer moved `dx` points (positive to the right) between press and release over a row
// `rowWidth` wide. The leading edge is the left in left-to-right text and the right in
// right-to-left text. A card (the grid form) has no swipe: any release opens it.
TileRelease tileRelease(double dx, double rowWidth, bool rightToLeft, bool card, bool buttonsShown);

}  // namespace pelkor
