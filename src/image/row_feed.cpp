// row_feed.cpp - A picture's rows handed from the thread that decodes them to a thread that uses
// them as they come.
#include "image/row_feed.h"

namespace pelkor {

void RowFeed::begin(const std::uint8_t* rows, int width, int height) {
    const std::lock_guard lock(mutex_);
    rows_ = rows;
    width_ = width;
    height_ = height;
}

void RowFeed::ready(int rows) {
    bool wake = false;
    {
        const std::lock_guard lock(mutex_);
        ready_ = rows;
        wake = wanted_ > 0 && ready_ >= wanted_;
    }
    if (wake) {  // only when the reader has enough, not for every row
        changed_.notify_all();
    }
}

void RowFeed::end() {
    std::unique_lock lock(mutex_);
    if (ended_) {
        return;  // a second end waits for nothing new
    }
    ended_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return readerDone_; });
}

void RowFeed::feedWhole(const GreyBitmap& picture) {
    if (!picture.empty()) {
        begin(picture.bytes().data(), picture.width(), picture.height());
        ready(picture.height());
    }
}

int RowFeed::waitFor(int rows) {
    std::unique_lock lock(mutex_);
    wanted_ = rows;
    changed_.wait(lock, [&] { return ready_ >= rows || ended_; });
    wanted_ = 0;
    return ready_;
}

std::span<const std::uint8_t> RowFeed::row(int r) const {
    const auto w = static_cast<std::size_t>(width_);
    return {rows_ + static_cast<std::size_t>(r) * w, w};
}

void RowFeed::readerDone() {
    {
        const std::lock_guard lock(mutex_);
        readerDone_ = true;
    }
    changed_.notify_all();
}

}  // namespace pelkor
