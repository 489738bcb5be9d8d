// import_photo.cpp - Picked pictures: read capped, decoded limited, stored as JPEG.
#include "phone/model/editor/import_photo.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "app/import/import_blob.h"

namespace pelkor {

namespace {

// Stores a picked picture file and, separately, works out its size on the bed; the two functions
// share no state.
constexpr double kPhotoBedShare = 0.45;

}  // namespace

std::optional<StoredPicture> saveImportJPEG(const std::filesystem::path& file,
                                            const std::filesystem::path& target,
                                            const CancelToken& stop) {
    ImportBlob blob = readImportBlob(file);
    // An oversized or empty read ends here, before any decoding.
    if (blob.tooBig || blob.data.empty()) {
        return std::nullopt;
    }
    return storePictureAsJpeg(std::make_shared<const std::string>(std::move(blob.data)), target,
                              kImportJpegQuality, nullptr, stop);
}

PhotoSize photoSizeOnBed(double bedW, double bedH, double pixelW, double pixelH) {
    // On a 300 × 200 bed the longer side is 90 mm: 3000 × 4000 pixels give 67.5 × 90, and 4000 ×
    // 2000 give 90 × 45.
    const double m = std::min(bedW, bedH) * kPhotoBedShare;
    const double r = pixelH / std::max(pixelW, 1.0);
    if (r > 1) {
        return {m / std::max(r, 0.01), m};
    }
    return {m, m * r};
}

}  // namespace pelkor
