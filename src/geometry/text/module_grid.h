// module_grid.h - The dark and light modules of a QR or bar code symbol, and QR orientation.
#pragma once

#include <cstdint>
#include <vector>

namespace pelkor {

// Row-major dark flags; row 0 is the symbol's bottom row, column 0 its left column.
struct ModuleGrid {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> dark;

    bool at(int row, int col) const {
        return dark[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(col)] != 0;
    }

    bool operator==(const ModuleGrid&) const = default;
};

// The smallest and largest symbol side, in modules, that the stroke builders accept.
inline constexpr int kMinModules = 3;
inline constexpr int kMaxModules = 2499;

// Whether a QR finder pattern's 7 × 7 square starts at (row, col): four dark corners, a dark
// centre and a light module just inside the first corner. False where the square leaves the grid.
bool qrFinderPatternAt(int row, int col, const ModuleGrid& grid);

// Reverses the rows when the bottom-left finder pattern sits at the top instead.
void orientQrModules(ModuleGrid& grid);

}  // namespace pelkor
