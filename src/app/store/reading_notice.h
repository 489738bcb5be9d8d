// reading_notice.h - The flash banner's word that a file is still being read, once its reading
// has lasted more than a moment, with the share read so far.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/executor.h"

namespace pelkor {

class AppStore;

// Made on the main thread when a read starts (AppStore::readingNotice) and let go when it ends;
// the reading thread reports through progress(). Nothing shows for a read that ends within
// kShownAfter. The banner it shows goes with it, unless something else was flashed meanwhile.
// Safe when the store goes first.
class ReadingNotice {
  public:
    static constexpr Millis kShownAfter{500};

    ReadingNotice(std::weak_ptr<AppStore*> store, Executor& main, std::string fileName);
    ~ReadingNotice();
    ReadingNotice(ReadingNotice&&) = default;
    ReadingNotice& operator=(ReadingNotice&&) = delete;

    // The share read so far (0 to 1), for the reading thread: safe from any thread, also once
    // the notice has gone.
    std::function<void(double)> progress() const;

  private:
    struct Shared;

    std::shared_ptr<Shared> shared_;
    TimerHandle reveal_;
};

}  // namespace pelkor
