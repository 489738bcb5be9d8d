// png_encode.h - Grey bitmaps written as PNG files.
#pragma once

#include <string>

#include "image/grey_bitmap.h"

namespace pelkor {

// The bitmap as the bytes of an 8-bit greyscale PNG. Throws Error (errc::kStorageFailed) for
// an empty bitmap or when the encoder fails.
std::string encodeGreyPng(const GreyBitmap& bitmap);

}  // namespace pelkor
