// import_photo.h - A picked picture file stored for the phone editor, and its size on the bed.
#pragma once

#include <filesystem>
#include <optional>

#include "app/files/picture.h"

namespace pelkor {

// The editor's JPEG quality for stored pictures.
inline constexpr int kImportJpegQuality = 85;

// Reads `file` through the capped reader (a regular file of at most 32 MiB), decodes it (the
// pixel limit is checked before decoding) and writes it atomically as JPEG to `target`; none
// when any step refuses. Blocks: run it on a worker. Throws CancelledError as soon as `stop` is
// cancelled, and then writes nothing.
std::optional<StoredPicture> saveImportJPEG(const std::filesystem::path& file,
                                            const std::filesystem::path& target,
                                            const CancelToken& stop = CancelToken());

// A picture's box on the bed: its longer side 0.45 of the shorter bed side, its aspect kept.
struct PhotoSize {
    double w = 0;
    double h = 0;
};
PhotoSize photoSizeOnBed(double bedW, double bedH, double pixelW, double pixelH);

}  // namespace pelkor
