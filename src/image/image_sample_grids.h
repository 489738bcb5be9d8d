// image_sample_grids.h - The grey sample grids of a project's photos, made once before a program.
#pragma once

#include <map>
#include <string>

#include "image/grey_bitmap.h"
#include "image/photo_raster_profile.h"
#include "model/design/project.h"
#include "platform/cancel_token.h"

namespace pelkor::Gcode {

// Element id → grey grid, for every visible "image" element not in mode "cut" with a picture
// file: the file is decoded and sampled at PhotoRaster::gridSize of the element's box with
// `profile` (the job's PhotoRaster::effectiveProfile). A picture that cannot be read or
// sampled gives an empty grid; a later element with the same id replaces an earlier one.
// Throws CancelledError soon after `stop` is cancelled.
std::map<std::string, GreyBitmap> imageSampleGrids(const Project& project,
                                                   const PhotoRaster::Profile& profile,
                                                   const CancelToken& stop = CancelToken());

}  // namespace pelkor::Gcode
