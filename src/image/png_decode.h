// png_decode.h - PNG pictures decoded row by row, with the work bounded by what the header allows.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "image/grey_bitmap.h"
#include "image/rgba_image.h"
#include "platform/cancel_token.h"

namespace pelkor {

class RowFeed;

// Whether the data begins with the PNG signature.
bool isPngData(std::span<const std::uint8_t> data);

// The image data a PNG's header allows: the filtered rows of every pass, a filter byte each.
// Gives none when the data has no readable header.
std::optional<std::uint64_t> pngAllowedImageBytes(std::span<const std::uint8_t> data);

// Decodes a PNG as RGBA. Refuses a picture of more than `maxPixels` pixels before it
// allocates any, and one whose compressed image data inflates beyond what its header allows,
// without inflating more than one byte past that. Throws Error (errc::kStorageFailed) with a
// description that follows `what`, and CancelledError soon after `stop` is cancelled.
RgbaImage decodePng(std::span<const std::uint8_t> data, std::uint64_t maxPixels,
                    const std::string& what, const CancelToken& stop = CancelToken());

// The same picture over white in grey (`greyOnWhite`), decoded one row at a time into the
// grey rows, so that no RGBA copy of the whole picture is made (an interlaced picture, which
// arrives in passes, is read whole first). 16-bit samples are scaled to 8 bits. A `feed` is
// given each grey row as it is written (none for an interlaced picture) and is ended, with its
// reader done, before this returns or throws.
GreyBitmap decodePngGrey(std::span<const std::uint8_t> data, std::uint64_t maxPixels,
                         const std::string& what, RowFeed* feed = nullptr,
                         const CancelToken& stop = CancelToken());

}  // namespace pelkor
