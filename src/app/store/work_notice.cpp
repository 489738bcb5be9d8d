// work_notice.cpp - The flash banner's word that long work on the library or a file goes on,
// once it has lasted more than a moment.
#include "app/store/work_notice.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>

#include "app/store/app_store.h"

namespace pelkor {

// What the reading thread and the main thread share. The most read so far, in whole percent (-1
// before any share is told), and whether the notice shows, are the reader's to touch too; the
// rest is the main thread's.
struct WorkNotice::Shared {
    std::weak_ptr<AppStore*> store;
    Executor* main = nullptr;
    Step step = Step::Reading;
    std::string fileName;
    Poster poster;
    Millis started{0};
    std::atomic<int> percent{-1};
    std::atomic<bool> shown{false};
    bool ended = false;
    std::optional<std::string> text;  // the flash it showed last
    TimerHandle tick;

    void show() {
        auto alive = store.lock();
        if (ended || !alive) {
            return;
        }
        AppStore& s = **alive;
        const int read = percent.load();
        // Whole seconds begun: the first word, half a second in, already counts one.
        const std::string seconds =
            std::to_string((main->now() - started + kTick - Millis(1)) / kTick);
        switch (step) {
            case Step::Reading:
                if (read < 0) {
                    s.flashWith("flashReadingFile", {{"{name}", fileName}});
                } else {
                    s.flashWith("flashReadingFileShare",
                                {{"{name}", fileName}, {"{pct}", std::to_string(read)}});
                }
                break;
            case Step::Saving:
                s.flashWith("flashSavingLibrary", {{"{s}", seconds}});
                break;
            case Step::Rewriting:
                s.flashWith("flashRewritingFile", {{"{name}", fileName}, {"{s}", seconds}});
                break;
            case Step::KeepingLibrary:
                s.flashWith("flashKeepingLibrary", {{"{s}", seconds}});
                break;
        }
        text = s.flash();
        shown = true;
    }

    // A step without a share says its seconds anew each second.
    void tickOn(const std::shared_ptr<Shared>& self) {
        if (step == Step::Reading || ended) {
            return;
        }
        tick = main->after(kTick, [weak = std::weak_ptr<Shared>(self)] {
            if (auto shared = weak.lock()) {
                shared->show();
                shared->tickOn(shared);
            }
        });
    }
};

WorkNotice::WorkNotice(std::weak_ptr<AppStore*> store, Executor& main, Step step,
                       std::string fileName)
    : shared_(std::make_shared<Shared>()) {
    shared_->store = std::move(store);
    shared_->main = &main;
    shared_->step = step;
    shared_->fileName = std::move(fileName);
    shared_->poster = main.poster();
    shared_->started = main.now();
    reveal_ = main.after(kShownAfter, [weak = std::weak_ptr<Shared>(shared_)] {
        if (auto shared = weak.lock()) {
            shared->show();
            shared->tickOn(shared);
        }
    });
}

WorkNotice::~WorkNotice() {
    if (!shared_) {
        return;  // moved from
    }
    reveal_.cancel();
    shared_->tick.cancel();
    shared_->ended = true;
    auto alive = shared_->store.lock();
    if (alive && shared_->text && (*alive)->flash() == shared_->text) {
        (*alive)->setFlash(std::nullopt);
    }
}

std::function<void(double)> WorkNotice::progress() const {
    return [shared = shared_](double share) {
        const int percent = static_cast<int>(std::floor(std::clamp(share, 0.0, 1.0) * 100));
        // Several threads may read: only a larger share goes on, and only once it shows.
        int seen = shared->percent.load();
        while (percent > seen && !shared->percent.compare_exchange_weak(seen, percent)) {
        }
        if (percent > seen && shared->shown.load()) {
            shared->poster.post([shared] { shared->show(); });
        }
    };
}

}  // namespace pelkor
