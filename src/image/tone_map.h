// tone_map.h - A photo's grey samples turned into engraving tones: stretch, gamma, sharpening.
#pragma once

#include <span>
#include <vector>

#include "image/grey_bitmap.h"
#include "image/photo_raster_profile.h"
#include "image/value_grid.h"

namespace pelkor::Gcode::PhotoRaster {

// Tones 0 (black, full power) … 1 (white). With portraitEnhance the levels between the 2 %
// and 98 % points of the histogram are stretched over the whole range (over at least 20
// levels) and raised to the profile's gamma (0.5 … 1.5); a picture whose 2 % and 98 % points
// coincide (almost all one level, a plain white one say) is not stretched, only raised to the
// gamma, so it keeps its tone. Without portraitEnhance a tone is byte / 255. Sharpened with
// the profile's amount when it exceeds 0.001.
ValueGrid toneMap(const GreyBitmap& grey, const Profile& profile);

// Each value moved away from the mean of its four neighbours (edges repeat themselves) by
// `amount` times the difference, clamped to 0 … 1; all reads come from the input. Grids
// narrower or lower than 3 come back unchanged.
std::vector<double> sharpen(std::span<const double> values, int columns, int rows, double amount);

}  // namespace pelkor::Gcode::PhotoRaster
