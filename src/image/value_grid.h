// value_grid.h - A grid of tone values, 0 black (full burn) … 1 white (no burn), rows top first.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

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

}  // namespace pelkor
