// photo_raster_profile.h - The raster profile of a photo engraving and the size of its sample grid.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/design/design_element.h"

namespace pelkor::Gcode::PhotoRaster {

// How a photo is engraved on a material: the sample pitch and the tone handling.
struct Profile {
    double lineIntervalMm = 0.1;     // distance between raster lines; sets the grid size
    double skipWhite = 0.93;         // tone (0 black … 1 white) at or above which nothing burns
    double gamma = 0.9;              // tone exponent, used within 0.5 … 1.5
    double sharpen = 0.18;           // sharpening amount; 0.001 or less means none
    std::int64_t maxSamples = 8000;  // per-axis limit of the grid (at least 16 counts)
    double minPowerFrac = 0.04;      // lowest burning power as a share of the raster's full power
    bool portraitEnhance = true;     // stretch the tones between the 2 % and 98 % levels first
    std::string label = "photo";     // "photo" or "leaf-portrait", named in the program

    bool operator==(const Profile&) const = default;
};

// The profile for a material and a power: "leaf-portrait" when the preset id or material
// name mentions leaves or organic material (skipWhite 0.88) or the power is 1 … 28 %
// (0.86), "photo" otherwise. Line interval and sample limit are left at their defaults.
Profile profileFor(std::string_view presetId, std::string_view materialName, int powerPercent);

// The engraving-precision settings the raster needs: the line interval of the quality level in
// force (the job's override first) and whether automatic material tuning is on.
struct RasterPrecision {
    double qualityIntervalMm = 0.1;
    bool autoMaterial = true;
};

// profileFor with the precision's line interval, widened to at least 0.12 mm at 70 % power or
// more when automatic material tuning is on, and a limit of 8000 samples per axis.
Profile effectiveProfile(std::string_view presetId, std::string_view materialName, int powerPercent,
                         const RasterPrecision& precision);

struct GridSize {
    int columns = 0;
    int rows = 0;
    bool operator==(const GridSize&) const = default;
};

// Samples for a box at the profile's line interval, keeping the box's proportions: at least 24
// along the axis that is not shrunk, at least 16 along the shrunk one, never more than the
// profile's limit (a diagnostic line is logged when the limit cuts the grid).
GridSize sampleSize(const Profile& profile, double boxWidthMm, double boxHeightMm);

// The grid of a photo element: from its image adjustment's dpi (25 … 1000, 2 … 2000 samples per
// axis) when it has one, else sampleSize.
GridSize gridSize(const DesignElement& element, const Profile& profile, double boxWidthMm,
                  double boxHeightMm);

}  // namespace pelkor::Gcode::PhotoRaster
