// canvas_photos.h - The photos the canvas shows, each decoded once on a worker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "image/rgba_image.h"
#include "platform/executor.h"
#include "platform/signal.h"
#include "platform/worker_group.h"

namespace pelkor {

// Whether the canvas may read the photo file: only pictures the program stored itself, in the
// "imports" folder of the data folder (after resolving links and ".."), are ever opened.
bool isImportedPhoto(std::string_view src, const std::filesystem::path& dataDir);

// Decoded photos by their stored path. The first ask of a path starts its decoding on a worker;
// the picture comes back on the main executor, `decoded()` tells the canvas to draw again. A
// path outside the imports, or a file that fails to decode, gives no picture, and is not tried
// again. The pictures held add up to at most `byteBudget`: past it, the least recently asked
// for are let go (a picture still shown elsewhere is taken back without decoding; one that is
// gone is decoded again when asked for). Main thread only.
class CanvasPhotos {
  public:
    static constexpr std::size_t kByteBudget = std::size_t{256} << 20;

    CanvasPhotos(Executor& main, std::filesystem::path dataDir,
                 std::size_t byteBudget = kByteBudget);
    ~CanvasPhotos();
    CanvasPhotos(const CanvasPhotos&) = delete;
    CanvasPhotos& operator=(const CanvasPhotos&) = delete;

    // The decoded picture, or null while decoding, after a failure or for a refused path.
    std::shared_ptr<const RgbaImage> picture(const std::string& src);
    Signal<>& decoded() { return decoded_; }
    // Files handed to the decoder so far.
    std::size_t decodesStarted() const { return started_; }
    // The bytes of the pictures held.
    std::size_t heldBytes() const { return held_; }

  private:
    struct Entry {
        std::shared_ptr<const RgbaImage> picture;  // null until decoded, or for good
        std::weak_ptr<const RgbaImage> letGo;      // after it was let go
        bool wasLetGo = false;
        std::uint64_t lastAsked = 0;
    };

    void hold(Entry& entry, std::shared_ptr<const RgbaImage> picture);
    // Lets the least recently asked for go until the budget holds (`keep` stays).
    void trim(const Entry& keep);

    Executor& main_;
    std::filesystem::path dataDir_;
    std::size_t budget_;
    std::map<std::string, Entry, std::less<>> entries_;
    std::size_t started_ = 0;
    std::size_t held_ = 0;
    std::uint64_t asks_ = 0;
    Signal<> decoded_;
    std::shared_ptr<CanvasPhotos*> self_;
    WorkerGroup workers_;  // the decodes, waited for when the canvas's photos go
};

}  // namespace pelkor
