// image_file.cpp - Picture files (PNG through libpng, JPEG and the other formats through stb)
// decoded with limits.
#include "image/image_file.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "image/decode_step.h"
#include "image/png_decode.h"
#include "image/row_feed.h"
#include "platform/error.h"
#include "platform/files.h"

namespace pelkor {

namespace {

// Turns compressed picture data into RGBA or grey pixels, within a pixel limit and, for files, a
// byte limit. PNG data goes to its own decoder; other formats are pulled by stb through callbacks
// and turned upright by their EXIF orientation, and for grey they are then laid over white. A
// RowFeed is passed on to the PNG decoder, while the other formats fill it in one go once decoded.
// Cancelling is polled at steps along the way, and one process-wide observer, if set, is called at
// each of those polls.
std::atomic<DecodeStepObserver> stepObserver{nullptr};

}  // namespace

// Replaces the previous observer for all threads; null switches observing off.
void observeDecodeSteps(DecodeStepObserver observer) {
    stepObserver.store(observer);
}

bool decodeStepStopped(const CancelToken& stop) {
    // The pointer is loaded once, so the test and the call use the same observer even if another
    // thread replaces it. The observer runs before the token is read, so a cancel it makes counts
    // in this very step. The relaxed load orders no other memory.
    if (const DecodeStepObserver observer = stepObserver.load(std::memory_order_relaxed)) {
        observer(stop);
    }
    return stop.cancelled();
}

namespace {

std::uint32_t readUnsigned(const std::uint8_t* p, int bytes, bool bigEndian) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        // Picks bytes from the most significant down: 01 12 read big-endian and 12 01 read
        // little-endian both give 0x0112. More than 4 bytes would push the first ones out of the
        // value.
        const int at = bigEndian ? i : bytes - 1 - i;
        value = (value << 8) | p[at];
    }
    return value;
}

// The EXIF orientation (1..8) of a JPEG, 1 when it has none or the data is damaged.
int jpegOrientation(std::span<const std::uint8_t> data) {
    const std::size_t size = data.size();
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) {
        return 1;
    }
    std::size_t at = 2;
    // Walks the segments that follow the two-byte start marker. Each has FF, a marker byte and a
    // big-endian length, whatever byte order the EXIF data inside uses.
    while (at + 4 <= size && data[at] == 0xFF) {
        const std::uint8_t marker = data[at + 1];
        const std::size_t length = readUnsigned(&data[at + 2], 2, true);
        // The length counts its own two bytes, so less than 2 is impossible. Checking the end here
        // lets the code below read the segment without going past the data.
        if (marker == 0xDA || length < 2 || at + 2 + length > size) {
            return 1;  // the image data begins, or a damaged segment
        }
        const std::uint8_t* segment = &data[at + 4];
        const std::size_t segmentSize = length - 2;
        // 14 bytes are the 6 of the Exif signature plus the 8-byte TIFF header, so the byte order
        // mark and the directory offset can be read without further checks.
        if (marker == 0xE1 && segmentSize >= 14 && std::equal(segment, segment + 6, "Exif\0\0")) {
            const std::uint8_t* tiff = segment + 6;
            const std::size_t tiffSize = segmentSize - 6;
            const bool big = tiff[0] == 'M' && tiff[1] == 'M';
            if (!big && !(tiff[0] == 'I' && tiff[1] == 'I')) {
                return 1;
            }
            // The offset counts from the TIFF header, not from the start of the segment.
            const std::size_t ifd = readUnsigned(tiff + 4, 4, big);
            if (ifd + 2 > tiffSize) {
                return 1;
            }
            const std::size_t count = readUnsigned(tiff + ifd, 2, big);
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t entry = ifd + 2 + i * 12;
                // The entry count comes from the file and may promise more than is there, so each
                // 12-byte entry is checked before it is read.
                if (entry + 12 > tiffSize) {
                    return 1;
                }
                if (readUnsigned(tiff + entry, 2, big) == 0x0112) {
                    // The value sits in the last four bytes of the entry; a 16-bit one fills the
                    // first two of them, in the file's byte order.
                    const auto value = static_cast<int>(readUnsigned(tiff + entry + 8, 2, big));
                    return value >= 1 && value <= 8 ? value : 1;
                }
            }
            // An Exif segment without the orientation entry ends the search; later segments are
            // not looked at.
            return 1;
        }
        // The length leaves out the two marker bytes: a segment at 2 with length 16 is followed by
        // one at 20.
        at += 2 + length;
    }
    return 1;
}

// The picture as it is meant to be seen: EXIF orientations 2..8 mirror and turn it.
RgbaImage upright(RgbaImage image, int orientation, const CancelToken& stop) {
    if (orientation <= 1) {
        return image;
    }
    const int w = image.width;
    const int h = image.height;
    // Orientations 5 to 8 swap the axes, so the output takes the height as its width.
    const bool turned = orientation >= 5;
    RgbaImage out;
    out.width = turned ? h : w;
    out.height = turned ? w : h;
    out.pixels.resize(image.pixels.size());
    // Goes through the output and looks up the source pixel for each place, so every output pixel
    // is written once. Cancelling is polled once a row.
    for (int y = 0; y < out.height; ++y) {
        if (decodeStepStopped(stop)) {
            throw CancelledError();
        }
        for (int x = 0; x < out.width; ++x) {
            int sx = x;
            int sy = y;
            // Orientation 6 on a 4 × 3 picture gives 3 × 4: output (0, 0) comes from source (0, 2)
            // and output (2, 0) from source (0, 0), a quarter turn clockwise.
            switch (orientation) {
                case 2:
                    sx = w - 1 - x;
                    break;
                case 3:
                    sx = w - 1 - x;
                    sy = h - 1 - y;
                    break;
                case 4:
                    sy = h - 1 - y;
                    break;
                case 5:
                    sx = y;
                    sy = x;
                    break;
                case 6:
                    sx = y;
                    sy = h - 1 - x;
                    break;
                case 7:
                    sx = w - 1 - y;
                    sy = h - 1 - x;
                    break;
                case 8:
                    sx = w - 1 - y;
                    sy = x;
                    break;
                default:
                    break;
            }
            const std::size_t from = (static_cast<std::size_t>(sy) * w + sx) * 4;
            const std::size_t to = (static_cast<std::size_t>(y) * out.width + x) * 4;
            std::copy_n(&image.pixels[from], 4, &out.pixels[to]);
        }
    }
    return out;
}

[[noreturn]] void refuse(const std::string& what, const std::string& why) {
    throw Error(errc::kStorageFailed, what + " " + why);
}

// The compressed data as stb reads it, a small piece at a time, so that the decode can be
// stopped between pieces.
struct StoppableSource {
    // Only a view: the bytes must outlive the decode.
    std::span<const std::uint8_t> data;
    std::size_t at = 0;
    // Must be set before the first read, which dereferences it unchecked.
    const CancelToken* stop = nullptr;
    // Stays set once true, and lets decode() tell a cancelled picture from a damaged one.
    bool stopped = false;
};

int readPiece(void* user, char* out, int size) {
    auto* source = static_cast<StoppableSource*>(user);
    if (!source->stopped && decodeStepStopped(*source->stop)) {
        source->stopped = true;
    }
    if (source->stopped) {
        // Stuffed all-ones bytes: no JPEG code word, so stb gives up at its next code instead of
        // decoding the rest of the picture (stb is C: nothing may be thrown through it).
        for (int i = 0; i < size; ++i) {
            out[i] = i % 2 == 0 ? static_cast<char>(0xFF) : '\0';
        }
        return size;
    }
    // `at` never passes the size, as reading and skipping both clamp it, so the subtraction cannot
    // wrap. Near the end fewer bytes than asked for are returned.
    const std::size_t n =
        std::min(static_cast<std::size_t>(std::max(size, 0)), source->data.size() - source->at);
    std::memcpy(out, source->data.data() + source->at, n);
    source->at += n;
    return static_cast<int>(n);
}

void skipPiece(void* user, int n) {
    auto* source = static_cast<StoppableSource*>(user);
    if (n < 0) {
        // A negative n steps back, stopping at the start: from 10, -4 leads to 6 and -20 to 0. It
        // is widened before negation because the smallest int has no positive counterpart.
        source->at -= std::min(source->at, static_cast<std::size_t>(-static_cast<long long>(n)));
    } else {
        source->at += std::min(source->data.size() - source->at, static_cast<std::size_t>(n));
    }
}

int atEnd(void* user) {
    const auto* source = static_cast<const StoppableSource*>(user);
    // A stopped source does not report its end, in keeping with readPiece, which goes on supplying
    // filler.
    return !source->stopped && source->at >= source->data.size() ? 1 : 0;
}

RgbaImage decode(std::span<const std::uint8_t> data, const ImageLimits& limits,
                 const std::string& what) {
    if (data.empty()) {
        refuse(what, "is empty");
    }
    // stb takes the length as an int.
    if (data.size() > static_cast<std::size_t>(INT_MAX)) {
        refuse(what, "is too large to decode");
    }
    if (isPngData(data)) {
        // stb inflates the whole stream before it looks at a row: libpng reads row by row.
        return decodePng(data, limits.maxPixels, what, limits.stop);
    }
    const auto length = static_cast<int>(data.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    // Reads only the header, so the pixel limit below is applied before stb allocates memory for
    // the pixels.
    if (stbi_info_from_memory(data.data(), length, &width, &height, &channels) == 0 || width <= 0 ||
        height <= 0) {
        refuse(what, "is not a picture in a format this program reads (PNG, JPEG, BMP, GIF)");
    }
    // Multiplied in 64 bits: 65536 × 65536 would come out as 0 in 32 bits and pass the limit.
    const std::uint64_t pixels =
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (pixels > limits.maxPixels) {
        refuse(what, "has " + std::to_string(width) + " × " + std::to_string(height) +
                         " pixels; at most " + std::to_string(limits.maxPixels) +
                         " pixels are read");
    }
    StoppableSource source{data, 0, &limits.stop};
    const stbi_io_callbacks pieces{readPiece, skipPiece, atEnd};
    // The final 4 asks for RGBA whatever the file holds, so the copy below can count four bytes a
    // pixel; `channels` only reports what the file had. The pointer frees stb's buffer even if
    // that copy throws.
    std::unique_ptr<stbi_uc, void (*)(void*)> decoded(
        stbi_load_from_callbacks(&pieces, &source, &width, &height, &channels, 4), stbi_image_free);
    // Tested before the null check: after a stop, whatever stb returns was fed filler, and a
    // failure then means cancelled, not damaged.
    if (source.stopped) {
        throw CancelledError();
    }
    if (!decoded) {
        refuse(what, "is damaged and cannot be decoded");
    }
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(decoded.get(), decoded.get() + static_cast<std::size_t>(width) *
                                                           static_cast<std::size_t>(height) * 4);
    // Frees stb's copy before upright() may allocate another, so three full-size copies are never
    // held at once.
    decoded.reset();
    return upright(std::move(image), jpegOrientation(data), limits.stop);
}

}  // namespace

RgbaImage decodeImage(std::span<const std::uint8_t> data, const ImageLimits& limits) {
    return decode(data, limits, "The picture");
}

RgbaImage loadImageFile(const std::filesystem::path& file, const ImageLimits& limits) {
    const std::string bytes = readFileLimited(file, limits.maxFileBytes);
    // The span views `bytes`, which lives until the decode has returned.
    return decode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, limits,
                  "The picture " + file.string());
}

namespace {

GreyBitmap decodeGrey(std::span<const std::uint8_t> data, const ImageLimits& limits,
                      const std::string& what, RowFeed* feed = nullptr) {
    if (isPngData(data)) {
        return decodePngGrey(data, limits.maxPixels, what, feed, limits.stop);
    }
    RgbaImage image = decode(data, limits, what);
    // Turning the picture to grey does not poll the token itself, so a cancel is caught here
    // before that work starts.
    limits.stop.throwIfCancelled();
    GreyBitmap grey = greyOnWhite(image).value_or(GreyBitmap());
    if (feed != nullptr) {
        // In these formats the reader gets its rows only after the whole decode, so it does not
        // overlap with it as it can for PNG.
        feed->feedWhole(grey);
        feed->end();
    }
    return grey;
}

}  // namespace

GreyBitmap decodeGreyImage(std::span<const std::uint8_t> data, const ImageLimits& limits) {
    return decodeGrey(data, limits, "The picture");
}

GreyBitmap loadGreyImageFile(const std::filesystem::path& file, const ImageLimits& limits) {
    const std::string bytes = readFileLimited(file, limits.maxFileBytes);
    return decodeGrey({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, limits,
                      "The picture " + file.string());
}

GreyBitmap loadGreyImageFile(const std::filesystem::path& file, const ImageLimits& limits,
                             RowFeed& feed) {
    try {
        const std::string bytes = readFileLimited(file, limits.maxFileBytes);
        return decodeGrey({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                          limits, "The picture " + file.string(), &feed);
    } catch (...) {
        // Also covers a file that could not be read, when no decoder has touched the feed yet.
        // loadDitheredImageFile joins its reading thread while the exception passes through, and
        // without this end that thread could wait for rows forever.
        feed.end();
        throw;
    }
}

}  // namespace pelkor
