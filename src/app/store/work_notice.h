// work_notice.h - The flash banner's word that long work on the library or a file goes on, once
// it has lasted more than a moment: a file read with the share read so far, or a save, a file
// written again or the library kept before a backup replaces it, with the seconds it has taken.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/executor.h"

namespace pelkor {

class AppStore;

// Made on the main thread when the work starts (AppStore::readingNotice, AppStore::workNotice)
// and let go when it ends; a reading thread reports through progress(). Nothing shows for work
// that ends within kShownAfter. A step that tells no share counts its seconds, each one a new
// text, so that the banner stays for as long as the work runs. The banner it shows goes with it,
// unless something else was flashed meanwhile. Safe when the store goes first.
class WorkNotice {
  public:
    enum class Step {
        Reading,         // a file read: "Reading “name”… 42%"
        Saving,          // the library saved
        Rewriting,       // a file written again
        KeepingLibrary,  // the library kept in a file before a backup replaces it
    };
    static constexpr Millis kShownAfter{500};
    static constexpr Millis kTick{1000};

    WorkNotice(std::weak_ptr<AppStore*> store, Executor& main, Step step, std::string fileName);
    ~WorkNotice();
    WorkNotice(WorkNotice&&) = default;
    WorkNotice& operator=(WorkNotice&&) = delete;

    // The share read so far (0 to 1), for the reading thread: safe from any thread, also once
    // the notice has gone.
    std::function<void(double)> progress() const;

  private:
    struct Shared;

    std::shared_ptr<Shared> shared_;
    TimerHandle reveal_;
};

}  // namespace pelkor
