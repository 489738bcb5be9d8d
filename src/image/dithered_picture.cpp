// dithered_picture.cpp - A picture file read to grey and dithered in one go, the dithering
// following the decoder row by row on a thread of its own.
#include "image/dithered_picture.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "image/dither.h"
#include "image/row_feed.h"

namespace pelkor {

namespace {

// Waking the dithering for every row would cost more than it saves.
constexpr int kRowsPerWake = 32;

// The dithered picture of the rows the feed hands on; nothing when it ends before the last row.
std::optional<GreyBitmap> ditherAsFed(RowFeed& feed, const ImageAdjust& adjust) {
    struct Done {
        RowFeed& feed;
        ~Done() { feed.readerDone(); }
    } done{feed};
    int ready = feed.waitFor(1);
    if (ready == 0) {
        return std::nullopt;
    }
    const int height = feed.height();
    VectorOps::DitheredRows rows(feed.width(), height, adjust);
    while (true) {
        while (rows.added() < ready) {
            rows.add(feed.row(rows.added()));
        }
        if (rows.added() == height) {
            return rows.take();
        }
        ready = feed.waitFor(std::min(rows.added() + kRowsPerWake, height));
        if (ready == rows.added()) {
            return std::nullopt;  // the decoding stopped short
        }
    }
}

}  // namespace

DitheredPicture loadDitheredImageFile(const std::filesystem::path& file, const ImageAdjust& adjust,
                                      const ImageLimits& limits) {
    RowFeed feed;
    std::optional<GreyBitmap> dithered;
    std::exception_ptr failure;
    std::jthread follower([&] {
        try {
            dithered = ditherAsFed(feed, adjust);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    // The feed ends, its reader done, before the read returns or throws.
    GreyBitmap grey = loadGreyImageFile(file, limits, feed);
    follower.join();
    if (failure) {
        std::rethrow_exception(failure);
    }
    return {std::move(grey), std::move(dithered)};
}

}  // namespace pelkor
