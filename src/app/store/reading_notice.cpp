// reading_notice.cpp - The flash banner's word that a file is still being read, once its reading
// has lasted more than a moment, with the share read so far.
#include "app/store/reading_notice.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>

#include "app/store/app_store.h"

namespace pelkor {

// What the reading thread and the main thread share. The most read so far, in whole percent (-1
// before any share is told), and whether the notice shows, are the reader's to touch too; the
// rest is the main thread's.
struct ReadingNotice::Shared {
    std::weak_ptr<AppStore*> store;
    std::string fileName;
    Poster main;
    std::atomic<int> percent{-1};
    std::atomic<bool> shown{false};
    bool ended = false;
    std::optional<std::string> text;  // the flash it showed last

    void show() {
        auto alive = store.lock();
        if (ended || !alive) {
            return;
        }
        AppStore& s = **alive;
        const int read = percent.load();
        if (read < 0) {
            s.flashWith("flashReadingFile", {{"{name}", fileName}});
        } else {
            s.flashWith("flashReadingFileShare",
                        {{"{name}", fileName}, {"{pct}", std::to_string(read)}});
        }
        text = s.flash();
        shown = true;
    }
};

ReadingNotice::ReadingNotice(std::weak_ptr<AppStore*> store, Executor& main, std::string fileName)
    : shared_(std::make_shared<Shared>()) {
    shared_->store = std::move(store);
    shared_->fileName = std::move(fileName);
    shared_->main = main.poster();
    reveal_ = main.after(kShownAfter, [shared = shared_] { shared->show(); });
}

ReadingNotice::~ReadingNotice() {
    if (!shared_) {
        return;  // moved from
    }
    reveal_.cancel();
    shared_->ended = true;
    auto alive = shared_->store.lock();
    if (alive && shared_->text && (*alive)->flash() == shared_->text) {
        (*alive)->setFlash(std::nullopt);
    }
}

std::function<void(double)> ReadingNotice::progress() const {
    return [shared = shared_](double share) {
        const int percent = static_cast<int>(std::floor(std::clamp(share, 0.0, 1.0) * 100));
        // Several threads may read: only a larger share goes on, and only once it shows.
        int seen = shared->percent.load();
        while (percent > seen && !shared->percent.compare_exchange_weak(seen, percent)) {
        }
        if (percent > seen && shared->shown.load()) {
            shared->main.post([shared] { shared->show(); });
        }
    };
}

}  // namespace pelkor
