// image_sample_grids.cpp - The grey sample grids of a project's photos, made once before a program.
#include "image/image_sample_grids.h"

#include <cmath>

#include "image/image_file.h"
#include "image/photo_bitmap.h"
#include "platform/error.h"

namespace pelkor::Gcode {

namespace {

// Turns a project's visible photo elements into grey grids, keyed by element id. For each one,
// sampleGrid decodes the file, asks PhotoRaster::gridSize how many samples the element's box
// needs, and lets grayBitmap crop and sample the picture.
constexpr double kMinBoxMm = 0.05;

bool isCutMode(const std::string& mode) {
    if (mode.size() != 3) {
        return false;
    }
    // Only A to Z are folded, so "CUT" and "Cut" match whatever the locale.
    std::string lower = mode;
    for (char& ch : lower) {
        if (ch >= 'A' && ch <= 'Z') {
            ch = static_cast<char>(ch - 'A' + 'a');
        }
    }
    return lower == "cut";
}

// The size of the element's box on the bed, at least 0.05 mm a side.
double boxSide(double stored) {
    // A stored side of -20 counts as 20; NaN or infinity becomes 0.05.
    return std::isfinite(stored) ? std::max(std::abs(stored), kMinBoxMm) : kMinBoxMm;
}

GreyBitmap sampleGrid(const DesignElement& element, const PhotoRaster::Profile& profile,
                      const CancelToken& stop) {
    RgbaImage picture;
    try {
        ImageLimits limits;
        // Passing the token on lets a cancel end a decode that is under way.
        limits.stop = stop;
        picture = loadImageFile(*element.src, limits);
    } catch (const Error&) {
        return {};
    }
    // A cancel may also come just as the decode ends; the sampling below takes no token.
    stop.throwIfCancelled();
    const PhotoRaster::GridSize size =
        PhotoRaster::gridSize(element, profile, boxSide(element.w), boxSide(element.h));
    return grayBitmap(picture, element, size.columns, size.rows).value_or(GreyBitmap{});
}

}  // namespace

std::map<std::string, GreyBitmap> imageSampleGrids(const Project& project,
                                                   const PhotoRaster::Profile& profile,
                                                   const CancelToken& stop) {
    std::map<std::string, GreyBitmap> grids;
    for (const DesignElement& element : project.elements) {
        // The `src` tests must stay here: sampleGrid dereferences it unchecked.
        if (!element.visible || element.type != "image" || isCutMode(element.mode) ||
            !element.src || element.src->empty()) {
            continue;
        }
        // A failed picture still gets its entry, an empty grid.
        grids[element.id] = sampleGrid(element, profile, stop);
    }
    return grids;
}

}  // namespace pelkor::Gcode
