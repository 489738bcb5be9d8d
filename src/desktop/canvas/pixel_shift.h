// pixel_shift.h - Moving a picture's pixels in place, as a pan by whole device pixels moves them.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <utility>

namespace pelkor {

// Moves the pixels of a 32-bit picture by `shift` (each less than the picture's size), clearing
// what it uncovers; gives the uncovered parts as two rectangles that do not overlap (either may
// be empty).
std::pair<QRect, QRect> shiftPixels(QImage& image, QPoint shift);

}  // namespace pelkor
