// png_encode.cpp - Grey bitmaps written as PNG files.
#include "image/png_encode.h"

#include <png.h>

#include "platform/error.h"

namespace pelkor {

namespace {

// Encodes a grey bitmap into a string through libpng's write callbacks. encodeGreyPng registers
// appendBytes with the output string as its io pointer, so each piece libpng emits is appended in
// memory. Failures end in fail, after the libpng structs made so far are destroyed.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

void flushNothing(png_structp /*png*/) {}

[[noreturn]] void fail() {
    throw Error(errc::kStorageFailed, "The picture could not be written as PNG.");
}

}  // namespace

std::string encodeGreyPng(const GreyBitmap& bitmap) {
    if (bitmap.empty()) {
        fail();
    }
    // With no error handlers given, libpng falls back on its default one, which jumps to the
    // setjmp point below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        fail();
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        fail();
    }
    // Constructed before setjmp, so a jump back finds it alive and the throw in fail destroys it
    // normally.
    std::string out;
    // libpng reports errors by jumping back here; nothing with a destructor lives in between.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        fail();
    }
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.width()),
                 static_cast<png_uint_32>(bitmap.height()), 8, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int r = 0; r < bitmap.height(); ++r) {
        // The cast only drops const for the call; libpng filters its own copy of the row.
        png_write_row(png, const_cast<png_bytep>(bitmap.row(r).data()));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace pelkor
