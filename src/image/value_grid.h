// value_grid.h - A grid of tone values, 0 black (full burn) … 1 white (no burn), rows top first.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "image/grey_bitmap.h"

namespace pelkor {

struct ValueGrid {
    int width = 0;
    int height = 0;
    std::vector<double> values;  // width × height, row-major

    bool empty() const { return values.empty(); }
    double at(int c, int r) const {
        return values[static_cast<std::size_t>(r) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(c)];
    }
    std::span<const double> row(int r) const {
        return std::span(values).subspan(
            static_cast<std::size_t>(r) * static_cast<std::size_t>(width),
            static_cast<std::size_t>(width));
    }

    bool operator==(const ValueGrid&) const = default;
};

// Every sample of the bitmap through a table of one value per grey level, in one pass that
// writes each value once.
ValueGrid valuesOf(const GreyBitmap& grey, const std::array<double, 256>& table);

}  // namespace pelkor
