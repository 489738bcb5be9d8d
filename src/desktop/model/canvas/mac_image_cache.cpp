// mac_image_cache.cpp - Preview sizes, keys, and the cache's work on a worker.
#include "desktop/model/canvas/mac_image_cache.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "app/files/picture.h"
#include "geometry/shapes/point.h"
#include "image/dither.h"
#include "image/photo_bitmap.h"
#include "model/text/number_text.h"
#include "platform/awaitables.h"
#include "platform/task.h"
#include "platform/unwaited_call.h"

namespace pelkor {

namespace {

// Turns a photo element into a dithered grey preview and keeps the result under a key built from
// what shapes it. adjustedPreview answers from the cache or starts makeOnWorker, which runs
// makeAdjustedPreview on a worker and passes the image to store. There the key leaves the pending
// set and ends up either in the cache, followed by the ready signal, or among the failed ones. The
// size helpers are shared: previewSize and previewKey both read the box through sizeMm, so key and
// picture start from the same measurements.
constexpr int kMinSamples = 2;
constexpr int kMaxSamples = 2000;

double pitchOf(const DesignElement& element) {
    if (!element.adjust) {
        return 0.1;
    }
    const double dpi = element.adjust->dpi;
    // The negated comparison is deliberate: a NaN fails every comparison, so it lands in this
    // branch, whereas `dpi < 25` would let it through.
    if (!(dpi >= 25)) {
        return 1.016;  // 25 dpi, also for a dpi that is not a number
    }
    // There are 25.4 mm to an inch, so 254 dpi gives a pitch of 0.1 mm. From 1000 dpi upwards the
    // pitch stays at 0.0254 mm.
    return dpi < 1000 ? 25.4 / dpi : 0.0254;
}

// The photo's own size: its box without the 1 mm floor of the local bounds, so that a sliver
// still samples as thin as it is.
Point sizeMm(const DesignElement& element) {
    // A mirrored (negative) side counts by its size, and an infinite or NaN side becomes 0, which
    // keeps the later conversions to integers defined for such input.
    const auto side = [](double v) { return std::isfinite(v) ? std::abs(v) : 0.0; };
    return {side(element.w), side(element.h)};
}

int samples(double mm, double pitch) {
    // The tiny subtraction stops rounding noise in the division from adding a sample: a quotient
    // of 300.0000000001 still gives 300, not 301.
    const double n = std::ceil(std::max(mm, 0.05) / pitch - 0.000001);
    return static_cast<int>(std::clamp(n, double{kMinSamples}, double{kMaxSamples}));
}

// Folds the fields into one value, each step depending on the ones before. A new adjustment that
// alters the picture has to be mixed in here too, or previewKey would stay the same and the old
// preview would be served.
std::size_t adjustHash(const ImageAdjust& a) {
    std::size_t h = 0;
    const auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    const std::hash<double> real;
    mix(real(a.brightness));
    mix(real(a.contrast));
    mix(real(a.gamma));
    mix(std::hash<bool>{}(a.invert));
    mix(std::hash<bool>{}(a.negative));
    mix(std::hash<std::string>{}(a.dither));
    mix(real(a.threshold));
    mix(real(a.dpi));
    return h;
}

std::shared_ptr<const RgbaImage> opaqueGrey(const GreyBitmap& grey) {
    auto image = std::make_shared<RgbaImage>();
    image->width = grey.width();
    image->height = grey.height();
    const std::span<const std::uint8_t> bytes = grey.bytes();
    image->pixels.resize(bytes.size() * 4);
    std::uint8_t* out = image->pixels.data();
    for (const std::uint8_t v : bytes) {
        out[0] = v;
        out[1] = v;
        out[2] = v;
        out[3] = 255;
        out += 4;
    }
    return image;
}

// The parameters are taken by value because the coroutine outlives the call that starts it;
// references could dangle by the time it resumes.
Task<void> makeOnWorker(
    WorkerGroup::Ref workers, std::weak_ptr<MacImageCache*> self, DesignElement element, int limit,
    std::string key,
    std::function<void(MacImageCache&, const std::string&, std::shared_ptr<const RgbaImage>)>
        finish) {
    // Named, not a temporary of the co_await expression: GCC 12 may destroy such a temporary
    // twice.
    auto make = onWorker(
        std::move(workers), [element = std::move(element), limit](const CancelToken& stop) {
            // The scaling cannot be stopped midway: a close waits only until
            // this worker sees its token.
            return callUnwaited(
                stop, [element, limit, stop] { return makeAdjustedPreview(element, limit, stop); });
        });
    std::shared_ptr<const RgbaImage> image = co_await make;
    // The cache owns the pointer behind this weak link, so locking fails once the cache is gone
    // and the image is dropped.
    if (const auto alive = self.lock()) {
        finish(**alive, key, std::move(image));
    }
}

}  // namespace

PreviewSize previewSize(const DesignElement& element, int limit) {
    const Point box = sizeMm(element);
    const double pitch = pitchOf(element);
    const int columns = samples(box.x, pitch);
    const int rows = samples(box.y, pitch);
    // 100 × 50 mm without adjustments is 1000 × 500 samples; a limit of 700 gives f = 0.7 and a
    // preview of 700 × 350. The cap of 1 leaves smaller pictures at their own sampling.
    const double f = std::min(static_cast<double>(limit) / std::max(columns, rows), 1.0);
    return {std::max(static_cast<int>(f * columns), kMinSamples),
            std::max(static_cast<int>(f * rows), kMinSamples)};
}

std::optional<GreyBitmap> previewGrayBitmap(const RgbaImage& image, const DesignElement& element,
                                            int limit) {
    const PreviewSize size = previewSize(element, limit);
    return Gcode::grayBitmap(image, element, size.width, size.height);
}

std::string previewKey(const DesignElement& element, int limit) {
    // Position, rotation and flips are left out of the key, so moving or turning a photo reuses
    // its preview. Sizes are cut to tenths: 25.37 mm is written as 253.
    const Point box = sizeMm(element);
    std::string key = element.id;
    key += '|';
    key += element.src.value_or("");
    key += '|';
    key += std::to_string(element.adjust ? adjustHash(*element.adjust) : 0);
    key += '|';
    key += std::to_string(static_cast<long long>(box.x * 10));
    key += 'x';
    key += std::to_string(static_cast<long long>(box.y * 10));
    key += '|';
    appendGeneral(key, element.cropL);
    key += ',';
    appendGeneral(key, element.cropT);
    key += ',';
    appendGeneral(key, element.cropR);
    key += ',';
    appendGeneral(key, element.cropB);
    key += '|';
    key += std::to_string(limit);
    return key;
}

std::shared_ptr<const RgbaImage> makeAdjustedPreview(const DesignElement& element, int limit,
                                                     const CancelToken& stop) {
    const std::string src = element.src.value_or("");
    if (!element.adjust || src.empty() || !isUsablePicturePath(src, kMaxPictureFileBytes)) {
        return nullptr;
    }
    const std::optional<Picture> picture = loadPictureFile(src, kMaxPictureFileBytes, stop);
    if (!picture) {
        return nullptr;
    }
    // Sampling and dithering take no token, so cancellation is checked before each of them.
    stop.throwIfCancelled();
    const std::optional<GreyBitmap> grey = previewGrayBitmap(*picture, element, limit);
    if (!grey) {
        return nullptr;
    }
    stop.throwIfCancelled();
    const std::optional<GreyBitmap> dithered = VectorOps::ditheredImage(*grey, *element.adjust);
    if (!dithered || dithered->empty()) {
        return nullptr;
    }
    return opaqueGrey(*dithered);
}

// self_ stores this object's address for the workers' weak links; the address stays right because
// the class can be neither copied nor assigned.
MacImageCache::MacImageCache(Executor& main)
    : main_(main), self_(std::make_shared<MacImageCache*>(this)) {}

MacImageCache::~MacImageCache() {
    workers_.close();
}

std::shared_ptr<const RgbaImage> MacImageCache::adjustedPreview(const DesignElement& element,
                                                                int limit) {
    if (!element.adjust || element.src.value_or("").empty()) {
        return nullptr;
    }
    std::string key = previewKey(element, limit);
    if (const auto found = cache_.find(key); found != cache_.end()) {
        return found->second;
    }
    // One key has at most one worker. Redraws during the work get null instead of starting
    // another, and a failed key is not tried again on every draw.
    if (pending_.contains(key) || failed_.contains(key)) {
        return nullptr;
    }
    // The insert has to come before the spawn, which moves the key away.
    pending_.insert(key);
    ++started_;
    // The task holds only a weak link: a cache gone meanwhile drops the preview.
    (void)spawn(main_, makeOnWorker(workers_, self_, element, limit, std::move(key),
                                    [](MacImageCache& cache, const std::string& done,
                                       std::shared_ptr<const RgbaImage> image) {
                                        cache.store(done, std::move(image));
                                    }));
    return nullptr;
}

void MacImageCache::store(const std::string& key, std::shared_ptr<const RgbaImage> image) {
    // Removed for success and failure alike; a key left here would keep busy() true and block
    // further requests for it.
    pending_.erase(key);
    if (!image) {
        failed_.insert(key);
        return;
    }
    // The size is tested before the insert, so the 41st entry still goes in and the next one finds
    // 41 and clears. Images that callers hold survive this through their shared pointers.
    if (cache_.size() > kMaxEntries) {
        cache_.clear();
        failed_.clear();
    }
    cache_[key] = std::move(image);
    // Emitted after the entry is in place, so a listener that asks again at once finds it.
    ready_.emit();
}

}  // namespace pelkor
