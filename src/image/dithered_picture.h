// dithered_picture.h - A picture file read to grey and dithered in one go, the dithering
// following the decoder row by row on a thread of its own.
#pragma once

#include <filesystem>
#include <optional>

#include "image/grey_bitmap.h"
#include "image/image_file.h"
#include "model/design/image_adjust.h"

namespace pelkor {

struct DitheredPicture {
    GreyBitmap grey;                     // what `loadGreyImageFile` gives
    std::optional<GreyBitmap> dithered;  // what `VectorOps::ditheredImage` makes of it
};

// Both pictures of the file, in about the time of the longer of the two steps rather than their
// sum: Floyd–Steinberg and the other modes need only the rows down to the current one. Throws
// as `loadGreyImageFile` does, and then nothing of the picture is kept.
DitheredPicture loadDitheredImageFile(const std::filesystem::path& file, const ImageAdjust& adjust,
                                      const ImageLimits& limits = {});

}  // namespace pelkor
