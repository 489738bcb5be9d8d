// pixel_shift.cpp - Rows moved with memmove, top down or bottom up as the shift goes.
#include "desktop/canvas/pixel_shift.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace pelkor {

// Shifts the picture in place: the kept part of each row is copied to its new row, then the
// uncovered strips are worked out, zeroed and returned for the caller to redraw.
std::pair<QRect, QRect> shiftPixels(QImage& image, QPoint shift) {
    const int w = image.width();
    const int h = image.height();
    // Bytes kept per row, at four a pixel: width 100 with a shift of -30 keeps 70 pixels, 280
    // bytes. A shift wider than the picture would wrap this to a huge size.
    const auto keep = static_cast<std::size_t>(w - std::abs(shift.x())) * 4;
    const int from = shift.x() < 0 ? -shift.x() : 0;
    const int to = shift.x() > 0 ? shift.x() : 0;
    const auto moveRow = [&](int target, int source) {
        uchar* line = image.scanLine(target);
        std::memmove(line + static_cast<std::ptrdiff_t>(to) * 4,
                     image.constScanLine(source) + static_cast<std::ptrdiff_t>(from) * 4, keep);
    };
    // Going down, the bottom row is filled first, so each source row is read before it is
    // overwritten; going up, the reverse holds.
    if (shift.y() > 0) {
        for (int y = h - 1; y >= shift.y(); --y) {
            moveRow(y, y - shift.y());
        }
    } else {
        for (int y = 0; y < h + shift.y(); ++y) {
            moveRow(y, y - shift.y());
        }
    }
    const QRect columns = shift.x() > 0   ? QRect(0, 0, shift.x(), h)
                          : shift.x() < 0 ? QRect(w + shift.x(), 0, -shift.x(), h)
                                          : QRect();
    // The corner shared by both strips stays with the columns: for 100 by 80 shifted by (10, 5),
    // the columns take x 0 to 9 at full height and the rows' part starts at x 10, 90 wide and 5
    // high.
    const QRect rows = shift.y() > 0   ? QRect(0, 0, w, shift.y())
                       : shift.y() < 0 ? QRect(0, h + shift.y(), w, -shift.y())
                                       : QRect();
    // The rows' part without the columns'.
    const QRect rowsLeft = rows.isEmpty() ? QRect()
                           : columns.isEmpty()
                               ? rows
                               : QRect(shift.x() > 0 ? columns.right() + 1 : 0, rows.top(),
                                       w - columns.width(), rows.height());
    for (const QRect& r : {columns, rowsLeft}) {
        for (int y = r.top(); y <= r.bottom() && !r.isEmpty(); ++y) {
            std::memset(image.scanLine(y) + static_cast<std::ptrdiff_t>(r.left()) * 4, 0,
                        static_cast<std::size_t>(r.width()) * 4);
        }
    }
    return {columns, rowsLeft};
}

}  // namespace pelkor
