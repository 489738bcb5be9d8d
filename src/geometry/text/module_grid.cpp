// module_grid.cpp - The dark and light modules of a QR or bar code symbol, and QR orientation.
#include "geometry/text/module_grid.h"

#include <algorithm>

namespace pelkor {

bool qrFinderPatternAt(int row, int col, const ModuleGrid& grid) {
    // The square covers row to row + 6, so in a grid of 21 rows the last possible start is row 14.
    if (row < 0 || col < 0 || row + 6 >= grid.height || col + 6 >= grid.width) {
        return false;
    }
    return grid.at(row, col) && grid.at(row, col + 6) && grid.at(row + 6, col) &&
           grid.at(row + 6, col + 6) && grid.at(row + 3, col + 3) && !grid.at(row + 1, col + 1);
}

void orientQrModules(ModuleGrid& grid) {
    // A finder already at the bottom left means no flip. Below 7 rows the start row is negative
    // and the check returns false.
    if (qrFinderPatternAt(0, 0, grid) || !qrFinderPatternAt(grid.height - 7, 0, grid)) {
        return;
    }
    auto w = static_cast<std::size_t>(grid.width);
    // With 21 rows this makes ten swaps and leaves row 10 in place.
    for (int top = 0, bottom = grid.height - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(grid.dark.begin() + static_cast<std::ptrdiff_t>(top * w),
                         grid.dark.begin() + static_cast<std::ptrdiff_t>((top + 1) * w),
                         grid.dark.begin() + static_cast<std::ptrdiff_t>(bottom * w));
    }
}

}  // namespace pelkor
