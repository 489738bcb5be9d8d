// canvas_photos.h - The photos the canvas shows, each decoded once on a worker.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "image/rgba_image.h"
#include "platform/executor.h"
#include "platform/signal.h"

namespace pelkor {

// Whether the canvas may read the photo file: only pictures the program stored itself, in the
// "imports" folder of the data folder (after resolving links and ".."), are ever opened.
bool isImportedPhoto(std::string_view src, const std::filesystem::path& dataDir);

// Decoded photos by their stored path. The first ask of a path starts its decoding on a worker;
// the picture comes back on the main executor, `decoded()` tells the canvas to draw again. A
// path outside the imports, or a file that fails to decode, gives no picture, and is not tried
// again. Main thread only.
class CanvasPhotos {
  public:
    CanvasPhotos(Executor& main, std::filesystem::path dataDir);
    ~CanvasPhotos();
    CanvasPhotos(const CanvasPhotos&) = delete;
    CanvasPhotos& operator=(const CanvasPhotos&) = delete;

    // The decoded picture, or null while decoding, after a failure or for a refused path.
    std::shared_ptr<const RgbaImage> picture(const std::string& src);
    Signal<>& decoded() { return decoded_; }
    // Files handed to the decoder so far.
    std::size_t decodesStarted() const { return started_; }

  private:
    struct Entry {
        std::shared_ptr<const RgbaImage> picture;  // null until decoded, or for good
    };

    Executor& main_;
    std::filesystem::path dataDir_;
    std::map<std::string, Entry, std::less<>> entries_;
    std::size_t started_ = 0;
    Signal<> decoded_;
    std::shared_ptr<CanvasPhotos*> self_;
};

}  // namespace pelkor
