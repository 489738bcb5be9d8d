// mac_image_cache.h - Adjusted photo previews (sampled at the engraving pitch and dithered),
// made on a worker and kept by everything that changes them.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "image/grey_bitmap.h"
#include "image/rgba_image.h"
#include "model/design/design_element.h"
#include "platform/cancel_token.h"
#include "platform/executor.h"
#include "platform/signal.h"
#include "platform/worker_group.h"

namespace pelkor {

// Longest side of the canvas's and of the image-adjust dialog's previews, pixels.
inline constexpr int kCanvasPreviewLimit = 700;
inline constexpr int kDialogPreviewLimit = 420;

struct PreviewSize {
    int width = 0;
    int height = 0;

    bool operator==(const PreviewSize&) const = default;
};

// The element sampled at its pitch (25 to 1000 dpi; 0.1 mm without adjustments), 2 to 2000
// samples a side, then scaled down (never up) so that the longer side is at most `limit`.
PreviewSize previewSize(const DesignElement& element, int limit);
// The picture, cropped as the element says, drawn grey at previewSize.
std::optional<GreyBitmap> previewGrayBitmap(const RgbaImage& image, const DesignElement& element,
                                            int limit);
// Everything that changes the preview: id, file, adjustments, size in 0.1 mm steps, crop, limit.
std::string previewKey(const DesignElement& element, int limit);
// Reads the element's file (only a usable picture path, through the size-checked loader),
// samples and dithers it: blocking work that touches no shared state. None for an element
// without adjustments or file, or when any step fails; CancelledError once `stop` is cancelled.
std::shared_ptr<const RgbaImage> makeAdjustedPreview(const DesignElement& element, int limit,
                                                     const CancelToken& stop = CancelToken());

// One per canvas owner; main thread only. A miss starts making the preview on a worker and
// answers none, so the canvas draws the plain file meanwhile; `ready()` tells it to draw again.
// More than 40 entries empty the cache before the next one is stored.
class MacImageCache {
  public:
    static constexpr std::size_t kMaxEntries = 40;

    explicit MacImageCache(Executor& main);
    ~MacImageCache();
    MacImageCache(const MacImageCache&) = delete;
    MacImageCache& operator=(const MacImageCache&) = delete;

    std::shared_ptr<const RgbaImage> adjustedPreview(const DesignElement& element, int limit);
    Signal<>& ready() { return ready_; }

    std::size_t size() const { return cache_.size(); }
    // Previews handed to a worker so far, and whether one is still being made.
    std::size_t started() const { return started_; }
    bool busy() const { return !pending_.empty(); }

  private:
    void store(const std::string& key, std::shared_ptr<const RgbaImage> image);

    Executor& main_;
    std::map<std::string, std::shared_ptr<const RgbaImage>, std::less<>> cache_;
    std::set<std::string, std::less<>> pending_;
    // Keys whose preview could not be made; not asked again until the cache empties.
    std::set<std::string, std::less<>> failed_;
    std::size_t started_ = 0;
    Signal<> ready_;
    std::shared_ptr<MacImageCache*> self_;
    WorkerGroup workers_;  // the previews being made, waited for when the cache goes
};

}  // namespace pelkor
