// canvas_photos.cpp - The imports-only rule and the once-per-file decoding on a worker.
#include "desktop/model/canvas/canvas_photos.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <system_error>

#include "app/files/picture.h"
#include "platform/awaitables.h"
#include "platform/task.h"
#include "platform/unwaited_call.h"

namespace pelkor {

namespace {

// The canvas never needs more detail than a large screen shows.
constexpr int kLongestSide = 2048;

// Runs on a worker and touches no CanvasPhotos state. Null means the file could not be loaded or
// has an empty side; otherwise the result belongs to the caller alone until it is shared.
std::shared_ptr<const RgbaImage> decodeForCanvas(const std::filesystem::path& file,
                                                 const CancelToken& stop) {
    std::optional<Picture> picture = loadPictureFile(file, kMaxPictureFileBytes, stop);
    if (!picture || picture->width <= 0 || picture->height <= 0) {
        return nullptr;
    }
    // The last chance to stop: the resizing below takes no token.
    stop.throwIfCancelled();
    const int longest = std::max(picture->width, picture->height);
    if (longest > kLongestSide) {
        const double k = static_cast<double>(kLongestSide) / longest;
        // Keeps a very thin picture from losing a side: 8192 by 1 gives k = 0.25, the height
        // rounds to 0, and max brings it back to 1.
        const int w = std::max(1, static_cast<int>(std::lround(picture->width * k)));
        const int h = std::max(1, static_cast<int>(std::lround(picture->height * k)));
        // If resizing fails, the full-size picture is kept and later counts with all its bytes
        // against the budget.
        if (std::optional<RgbaImage> smaller = resizedImage(*picture, w, h)) {
            picture = std::move(smaller);
        }
    }
    return std::make_shared<const RgbaImage>(std::move(*picture));
}

// A coroutine, so its parameters are taken by value: references to the caller's arguments could
// dangle once it is suspended. It never locks `self` but passes it on, leaving finish to find out
// whether the owner still lives.
Task<void> decodeOnWorker(WorkerGroup::Ref workers, std::weak_ptr<CanvasPhotos*> self,
                          std::string src,
                          std::function<void(std::weak_ptr<CanvasPhotos*>, const std::string&,
                                             std::shared_ptr<const RgbaImage>)>
                              finish) {
    // Named, not a temporary of the co_await expression: GCC 12 may destroy such a temporary
    // twice.
    auto decode =
        onWorker(std::move(workers), [file = std::filesystem::path(src)](const CancelToken& stop) {
            // The scaling cannot be stopped midway: a close waits only until this worker sees
            // its token.
            return callUnwaited(stop, [file, stop] { return decodeForCanvas(file, stop); });
        });
    std::shared_ptr<const RgbaImage> picture = co_await decode;
    finish(std::move(self), src, std::move(picture));
}

}  // namespace

bool isImportedPhoto(std::string_view src, const std::filesystem::path& dataDir) {
    if (src.empty() || dataDir.empty() || !isUsablePicturePath(src, kMaxPictureFileBytes)) {
        return false;
    }
    std::error_code ec;
    const std::filesystem::path imports =
        std::filesystem::weakly_canonical(std::filesystem::absolute(dataDir, ec) / "imports", ec);
    if (ec) {
        return false;
    }
    const std::filesystem::path file = std::filesystem::weakly_canonical(src, ec);
    if (ec) {
        return false;
    }
    // Both paths are resolved by now, so comparing their parts is enough. Against /d/imports,
    // /d/imports/a.png gives "a.png", /d/x.png gives "../../x.png" or the like, starting with
    // "..", and the folder itself gives "."; only the first passes.
    const std::filesystem::path inside = file.lexically_relative(imports);
    return !inside.empty() && *inside.begin() != ".." && *inside.begin() != ".";
}

// self_ holds this object's address and is its sign of life: the decodes get weak links to it,
// which no longer lock once the object is gone.
CanvasPhotos::CanvasPhotos(Executor& main, std::filesystem::path dataDir, std::size_t byteBudget)
    : main_(main),
      dataDir_(std::move(dataDir)),
      budget_(byteBudget),
      self_(std::make_shared<CanvasPhotos*>(this)) {}

CanvasPhotos::~CanvasPhotos() {
    workers_.close();
}

// Takes in a fresh decode or a picture found alive again. The entry must not hold a picture yet,
// or the old one's bytes would stay in held_. A null picture with wasLetGo false is the mark of a
// final failure.
void CanvasPhotos::hold(Entry& entry, std::shared_ptr<const RgbaImage> picture) {
    entry.letGo.reset();
    entry.wasLetGo = false;
    if (picture) {
        held_ += picture->pixels.size();
    }
    entry.picture = std::move(picture);
    // The new picture is spared, so one that is larger than the whole budget can still be shown.
    trim(entry);
}

void CanvasPhotos::trim(const Entry& keep) {
    while (held_ > budget_) {
        Entry* oldest = nullptr;
        for (auto& [src, entry] : entries_) {
            if (entry.picture && &entry != &keep &&
                (oldest == nullptr || entry.lastAsked < oldest->lastAsked)) {
                oldest = &entry;
            }
        }
        // Only `keep` still holds a picture: the budget stays exceeded, as there is nothing more
        // to let go.
        if (oldest == nullptr) {
            return;
        }
        held_ -= oldest->picture->pixels.size();
        // The size and the weak link must be taken before the reset, which may free the picture.
        oldest->letGo = oldest->picture;
        oldest->wasLetGo = true;
        oldest->picture.reset();
    }
}

std::shared_ptr<const RgbaImage> CanvasPhotos::picture(const std::string& src) {
    if (const auto found = entries_.find(src); found != entries_.end()) {
        Entry& entry = found->second;
        // A counter instead of a clock, so two asks never tie and the oldest is clear.
        entry.lastAsked = ++asks_;
        if (!entry.wasLetGo) {
            return entry.picture;  // decoded, on its way or refused for good
        }
        if (std::shared_ptr<const RgbaImage> alive = entry.letGo.lock()) {
            hold(entry, std::move(alive));
            return entry.picture;
        }
        entries_.erase(found);  // let go and gone: decoded again
    }
    // Entered before the check and the decode: an entry with no picture and wasLetGo false makes
    // later asks return null at once, so neither is started twice.
    entries_[src] = Entry{{}, {}, false, ++asks_};
    if (!isImportedPhoto(src, dataDir_)) {
        return nullptr;
    }
    ++started_;
    // The task holds only a weak link: a canvas closed meanwhile drops the picture.
    (void)spawn(main_, decodeOnWorker(workers_, self_, src,
                                      [](std::weak_ptr<CanvasPhotos*> self, const std::string& key,
                                         std::shared_ptr<const RgbaImage> picture) {
                                          const auto alive = self.lock();
                                          if (!alive) {
                                              return;
                                          }
                                          CanvasPhotos& photos = **alive;
                                          // Looked up by key on arrival, so no reference to an
                                          // entry has to survive the wait.
                                          photos.hold(photos.entries_[key], std::move(picture));
                                          // Also sent when the decode gave no picture.
                                          photos.decoded_.emit();
                                      }));
    return nullptr;
}

}  // namespace pelkor
