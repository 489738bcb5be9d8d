// row_feed.h - A picture's rows handed from the thread that decodes them to a thread that uses
// them as they come.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>

#include "image/grey_bitmap.h"

namespace pelkor {

// The decoder writes rows into memory that stays put until `end`, and says how many are
// written; the reader waits for them. Every row is seen by the reader only after the decoder
// wrote it.
class RowFeed {
  public:
    // The decoder's side. `begin` once the rows' memory is set aside; `ready` after each row;
    // `end` when no more rows come (all written, or the decoding stopped), which waits until
    // the reader is done with them, since their memory goes next; ending again does nothing.
    void begin(const std::uint8_t* rows, int width, int height);
    void ready(int rows);
    void end();
    // `begin` and `ready` for a picture decoded whole (nothing for an empty one).
    void feedWhole(const GreyBitmap& picture);

    // The reader's side. Waits until `rows` rows are written or the feed ends; gives how many
    // are written. `readerDone` tells the decoder that the rows are no longer read.
    int waitFor(int rows);
    int width() const { return width_; }
    int height() const { return height_; }
    std::span<const std::uint8_t> row(int r) const;
    void readerDone();

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    const std::uint8_t* rows_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int ready_ = 0;
    int wanted_ = 0;  // rows the waiting reader needs before it is woken
    bool ended_ = false;
    bool readerDone_ = false;
};

}  // namespace pelkor
