// value_grid.cpp - A grid of tone values, 0 black (full burn) … 1 white (no burn), rows top first.
#include "image/value_grid.h"

namespace pelkor {

ValueGrid valuesOf(const GreyBitmap& grey, const std::array<double, 256>& table) {
    // Reserved and appended, so the values are written once and never zeroed first: for a
    // large photo that halves the memory traffic.
    std::vector<double> values;
    values.reserve(grey.bytes().size());
    for (std::uint8_t b : grey.bytes()) {
        values.push_back(table[b]);
    }
    return ValueGrid{grey.width(), grey.height(), std::move(values)};
}

}  // namespace pelkor
