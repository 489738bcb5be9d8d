// png_decode.cpp - PNG pictures decoded row by row, with the work bounded by what the header
// allows.
#include "image/png_decode.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstring>
#include <exception>
#include <thread>
#include <vector>

#include "image/decode_step.h"
#include "image/row_feed.h"
#include "platform/error.h"
#include "platform/memory_tuning.h"

namespace pelkor {

namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kInflateChunk = 64 * 1024;

[[noreturn]] void refuse(const std::string& what, const std::string& why) {
    throw Error(errc::kStorageFailed, what + " " + why);
}

std::uint32_t bigEndian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

struct Header {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 0;
    int colorType = 0;
    bool interlaced = false;
};

// The header and the compressed image data (the IDAT chunks, in order) of a PNG.
struct Chunks {
    Header header;
    std::vector<std::span<const std::uint8_t>> imageData;
};

std::optional<Chunks> readChunks(std::span<const std::uint8_t> data) {
    if (!isPngData(data)) {
        return std::nullopt;
    }
    Chunks chunks;
    bool haveHeader = false;
    std::size_t at = kSignature.size();
    while (data.size() - at >= 12) {
        const std::uint32_t length = bigEndian32(&data[at]);
        const std::uint8_t* type = &data[at + 4];
        if (length > data.size() - at - 12) {
            break;  // cut short: the decoder says what is missing
        }
        const std::span<const std::uint8_t> body = data.subspan(at + 8, length);
        if (std::memcmp(type, "IHDR", 4) == 0 && length >= 13 && !haveHeader) {
            chunks.header.width = bigEndian32(&body[0]);
            chunks.header.height = bigEndian32(&body[4]);
            chunks.header.bitDepth = body[8];
            chunks.header.colorType = body[9];
            chunks.header.interlaced = body[12] != 0;
            haveHeader = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            chunks.imageData.push_back(body);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        at += 12 + static_cast<std::size_t>(length);
    }
    if (!haveHeader) {
        return std::nullopt;
    }
    return chunks;
}

int channelsOf(int colorType) {
    switch (colorType) {
        case PNG_COLOR_TYPE_RGB:
            return 3;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return 2;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            return 4;
        default:
            return 1;  // grey and palette
    }
}

std::uint64_t allowedBytes(const Header& h) {
    struct Pass {
        std::uint32_t x0, y0, dx, dy;
    };
    static constexpr Pass kWhole[] = {{0, 0, 1, 1}};
    static constexpr Pass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    const std::span<const Pass> passes = h.interlaced ? std::span<const Pass>(kAdam7) : kWhole;
    const auto bits = static_cast<std::uint64_t>(channelsOf(h.colorType) * h.bitDepth);
    std::uint64_t total = 0;
    for (const Pass& p : passes) {
        const std::uint64_t w = h.width > p.x0 ? (h.width - p.x0 + p.dx - 1) / p.dx : 0;
        const std::uint64_t rows = h.height > p.y0 ? (h.height - p.y0 + p.dy - 1) / p.dy : 0;
        if (w > 0 && rows > 0) {
            total += rows * (1 + (w * bits + 7) / 8);
        }
    }
    return total;
}

// Inflates the image data, at most one byte past `allowed`, into a small buffer that is
// thrown away; refuses data that holds more than allowed, or that is damaged.
void checkImageDataSize(const Chunks& chunks, std::uint64_t allowed, const std::string& what,
                        const CancelToken& stop) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) {
        refuse(what, "cannot be decoded: out of memory");
    }
    std::vector<std::uint8_t> sink(kInflateChunk);
    std::uint64_t produced = 0;
    int result = Z_OK;
    for (std::span<const std::uint8_t> piece : chunks.imageData) {
        zs.next_in = const_cast<Bytef*>(piece.data());
        zs.avail_in = static_cast<uInt>(piece.size());
        while (zs.avail_in > 0 && result == Z_OK && produced <= allowed) {
            if (stop.cancelled()) {
                inflateEnd(&zs);
                throw CancelledError();
            }
            const std::uint64_t room = std::min<std::uint64_t>(sink.size(), allowed + 1 - produced);
            zs.next_out = sink.data();
            zs.avail_out = static_cast<uInt>(room);
            result = inflate(&zs, Z_NO_FLUSH);
            produced += room - zs.avail_out;
            if (result == Z_BUF_ERROR) {
                result = Z_OK;  // wants more input
                break;
            }
        }
        if (result != Z_OK || produced > allowed) {
            break;
        }
    }
    inflateEnd(&zs);
    if (produced > allowed) {
        refuse(what, "holds more image data than its " + std::to_string(chunks.header.width) +
                         " × " + std::to_string(chunks.header.height) + " pixels allow");
    }
    if (result != Z_OK && result != Z_STREAM_END) {
        refuse(what, "is damaged and cannot be decoded");
    }
}

// The bound on the image data (`checkImageDataSize`), worked out on a thread of its own for a
// large picture while libpng decodes it; its verdict comes first, as if it had run before.
class ImageDataSizeCheck {
  public:
    ImageDataSizeCheck(const Chunks& chunks, std::uint64_t allowed, const std::string& what,
                       const CancelToken& stop) {
        std::size_t compressed = 0;
        for (std::span<const std::uint8_t> piece : chunks.imageData) {
            compressed += piece.size();
        }
        if (compressed < kOwnThreadFrom) {
            checkImageDataSize(chunks, allowed, what, stop);
            return;
        }
        thread_ = std::jthread([this, &chunks, allowed, &what, &stop] {
            try {
                checkImageDataSize(chunks, allowed, what, stop);
            } catch (...) {
                failure_ = std::current_exception();
            }
        });
    }

    // Waits for the check; throws what it found.
    void verdict() {
        if (thread_.joinable()) {
            thread_.join();
        }
        if (failure_) {
            std::rethrow_exception(failure_);
        }
    }

  private:
    static constexpr std::size_t kOwnThreadFrom = 1 << 20;
    std::exception_ptr failure_;
    std::jthread thread_;  // last, so that it is joined before the rest goes
};

// libpng reports errors by a long jump: everything it touches lives here, and the function
// that sets the jump point holds nothing that needs destroying.
struct PngRead {
    std::span<const std::uint8_t> data;
    std::size_t at = 0;
    std::uint64_t maxPixels = 0;
    std::string error;
    bool tooManyPixels = false;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool grey = false;  // into `greyPixels`, one row at a time, when not interlaced
    std::vector<std::uint8_t> pixels;
    std::vector<png_bytep> rows;
    std::vector<std::uint8_t> greyPixels;
    RowFeed* feed = nullptr;  // told of each grey row as it is written
    const CancelToken* stop = nullptr;
    bool stopped = false;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* r = static_cast<PngRead*>(png_get_io_ptr(png));
    if (decodeStepStopped(*r->stop)) {
        r->stopped = true;
        png_error(png, "stopped");
    }
    if (r->data.size() - r->at < length) {
        png_error(png, "cut short");
    }
    std::memcpy(out, r->data.data() + r->at, length);
    r->at += length;
}

void onError(png_structp png, png_const_charp message) {
    auto* r = static_cast<PngRead*>(png_get_error_ptr(png));
    r->error = message != nullptr ? message : "unknown error";
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

bool readRows(png_structp png, png_infop info, PngRead& r) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_set_read_fn(png, &r, readFromMemory);
    png_read_info(png, info);
    r.width = png_get_image_width(png, info);
    r.height = png_get_image_height(png, info);
    if (std::uint64_t{r.width} * r.height > r.maxPixels) {
        r.tooManyPixels = true;
        return false;
    }
    // The image data's checksum is checked by the pass that bounds its size, over the same
    // bytes; libpng need not work it out again.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    const int colorType = png_get_color_type(png, info);
    // Opaque RGB goes to grey as it comes, without an alpha filled in for every pixel.
    const bool opaqueRgb = r.grey && colorType == PNG_COLOR_TYPE_RGB &&
                           png_get_valid(png, info, PNG_INFO_tRNS) == 0 &&
                           png_get_interlace_type(png, info) == PNG_INTERLACE_NONE;
    png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, transparency to alpha
    png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    if (!opaqueRgb) {
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t stride = std::size_t{r.width} * (opaqueRgb ? 3 : 4);
    if (png_get_rowbytes(png, info) != stride) {
        png_error(png, "unexpected row size");
    }
    if (r.grey && passes == 1) {
        // Each grey row is appended, so the picture's memory is written once, not cleared first.
        r.pixels.resize(stride + r.width);
        std::uint8_t* grey = r.pixels.data() + stride;
        r.greyPixels.reserve(std::size_t{r.width} * r.height);
        adviseHugePages(r.greyPixels.data(), r.greyPixels.capacity());
        if (r.feed != nullptr) {
            r.feed->begin(r.greyPixels.data(), static_cast<int>(r.width),
                          static_cast<int>(r.height));
        }
        for (png_uint_32 y = 0; y < r.height; ++y) {
            if (decodeStepStopped(*r.stop)) {
                r.stopped = true;
                return false;
            }
            png_read_row(png, r.pixels.data(), nullptr);
            if (opaqueRgb) {
                greyRowOfRgb(r.pixels.data(), r.width, grey);
            } else {
                greyRowOnWhite(r.pixels.data(), r.width, grey);
            }
            r.greyPixels.insert(r.greyPixels.end(), grey, grey + r.width);
            if (r.feed != nullptr) {
                r.feed->ready(static_cast<int>(y + 1));
            }
        }
        r.pixels = {};
        return true;
    }

    r.pixels.reserve(stride * r.height);
    adviseHugePages(r.pixels.data(), r.pixels.capacity());
    r.pixels.resize(stride * r.height);
    r.rows.resize(r.height);
    for (png_uint_32 y = 0; y < r.height; ++y) {
        r.rows[y] = r.pixels.data() + stride * y;
    }
    png_read_image(png, r.rows.data());
    // The chunks after the image are not needed: png_read_end is not called.
    return true;
}

}  // namespace

bool isPngData(std::span<const std::uint8_t> data) {
    return data.size() >= kSignature.size() &&
           std::equal(kSignature.begin(), kSignature.end(), data.begin());
}

std::optional<std::uint64_t> pngAllowedImageBytes(std::span<const std::uint8_t> data) {
    const std::optional<Chunks> chunks = readChunks(data);
    return chunks ? std::optional<std::uint64_t>(allowedBytes(chunks->header)) : std::nullopt;
}

namespace {

// Reads the whole picture into `r` (RGBA, or grey rows when `r.grey`), refusing what the
// limits or the data do not allow.
void readPng(std::span<const std::uint8_t> data, std::uint64_t maxPixels, const std::string& what,
             const CancelToken& stop, PngRead& r) {
    const std::optional<Chunks> chunks = readChunks(data);
    if (!chunks) {
        refuse(what, "is not a PNG picture this program can read");
    }
    const Header& h = chunks->header;
    if (std::uint64_t{h.width} * h.height > maxPixels) {
        refuse(what, "has " + std::to_string(h.width) + " × " + std::to_string(h.height) +
                         " pixels; at most " + std::to_string(maxPixels) + " pixels are read");
    }
    ImageDataSizeCheck check(*chunks, allowedBytes(h), what, stop);

    r.data = data;
    r.maxPixels = maxPixels;
    r.stop = &stop;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, onError, onWarning);
    if (png == nullptr) {
        check.verdict();
        refuse(what, "cannot be decoded: out of memory");
    }
    png_infop info = png_create_info_struct(png);
    const bool read = info != nullptr && readRows(png, info, r);
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    check.verdict();
    if (r.stopped) {
        throw CancelledError();
    }
    if (!read) {
        if (r.tooManyPixels) {
            refuse(what, "has more than " + std::to_string(maxPixels) + " pixels");
        }
        refuse(what, "is damaged and cannot be decoded (" + r.error + ")");
    }
}

}  // namespace

RgbaImage decodePng(std::span<const std::uint8_t> data, std::uint64_t maxPixels,
                    const std::string& what, const CancelToken& stop) {
    PngRead r;
    readPng(data, maxPixels, what, stop, r);
    RgbaImage image;
    image.width = static_cast<int>(r.width);
    image.height = static_cast<int>(r.height);
    image.pixels = std::move(r.pixels);
    return image;
}

namespace {

// Ends the feed, which waits for its reader, before the rows' memory goes: on every way out.
struct FeedEnd {
    explicit FeedEnd(RowFeed* feed) : feed(feed) {}
    FeedEnd(const FeedEnd&) = delete;
    FeedEnd& operator=(const FeedEnd&) = delete;
    ~FeedEnd() {
        if (feed != nullptr) {
            feed->end();
        }
    }
    RowFeed* feed;
};

}  // namespace

GreyBitmap decodePngGrey(std::span<const std::uint8_t> data, std::uint64_t maxPixels,
                         const std::string& what, RowFeed* feed, const CancelToken& stop) {
    PngRead r;
    r.grey = true;
    r.feed = feed;
    const FeedEnd ended(feed);
    readPng(data, maxPixels, what, stop, r);
    if (!r.greyPixels.empty()) {
        return GreyBitmap(static_cast<int>(r.width), static_cast<int>(r.height),
                          std::move(r.greyPixels));
    }
    // Interlaced: read whole as RGBA, then handed on at once.
    RgbaImage image;
    image.width = static_cast<int>(r.width);
    image.height = static_cast<int>(r.height);
    image.pixels = std::move(r.pixels);
    GreyBitmap grey = greyOnWhite(image).value_or(GreyBitmap());
    if (feed != nullptr) {
        feed->feedWhole(grey);
    }
    return grey;
}

}  // namespace pelkor
