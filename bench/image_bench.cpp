// image_bench.cpp - Dithering, tone mapping and photo sampling of large grey images.
#include <benchmark/benchmark.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "image/dither.h"
#include "image/dithered_picture.h"
#include "image/grey_bitmap.h"
#include "image/image_file.h"
#include "image/photo_bitmap.h"
#include "image/tone_map.h"

namespace {

using namespace pelkor;

// A photo-like grey image: soft gradients with fine detail and noise.
GreyBitmap photoLike(int width, int height) {
    GreyBitmap b(width, height);
    std::uint32_t seed = 2024;
    auto bytes = b.bytes();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const double v = 128 + 80 * std::sin(x * 0.004) * std::cos(y * 0.003) +
                             30 * std::sin(x * 0.05 + y * 0.07) + static_cast<int>(seed >> 28);
            bytes[static_cast<std::size_t>(y) * width + x] =
                static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
        }
    }
    return b;
}

const GreyBitmap& fourThousand() {
    static const GreyBitmap image = photoLike(4000, 4000);
    return image;
}

void BM_DitherAdjusted(benchmark::State& state) {
    const char* modes[] = {"floyd",   "jarvis",   "stucki",    "atkinson",
                           "ordered", "halftone", "threshold", "grayscale"};
    ImageAdjust adjust;
    adjust.dither = modes[state.range(0)];
    adjust.contrast = 10;
    adjust.gamma = 1.2;
    state.SetLabel(adjust.dither);
    for (auto _ : state) {
        benchmark::DoNotOptimize(VectorOps::ditherAdjusted(fourThousand(), adjust));
    }
    state.SetItemsProcessed(state.iterations() * 4000 * 4000);
}
BENCHMARK(BM_DitherAdjusted)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

// The dithering pass alone, on a buffer that is already there: what the modes themselves cost
// apart from allocating the 128 MB result.
void BM_DitherInPlace(benchmark::State& state) {
    const char* modes[] = {"floyd", "jarvis", "stucki", "atkinson", "ordered", "halftone"};
    const char* mode = modes[state.range(0)];
    state.SetLabel(mode);
    ImageAdjust neutral;
    const std::vector<double> source = VectorOps::ditherAdjusted(fourThousand(), neutral).values;
    std::vector<double> work(source.size());
    for (auto _ : state) {
        state.PauseTiming();
        std::copy(source.begin(), source.end(), work.begin());
        state.ResumeTiming();
        VectorOps::dither(work, 4000, 4000, mode, 0.5);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * 4000 * 4000);
}
BENCHMARK(BM_DitherInPlace)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_ToneMap(benchmark::State& state) {
    const Gcode::PhotoRaster::Profile profile = Gcode::PhotoRaster::profileFor("", "", 50);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Gcode::PhotoRaster::toneMap(fourThousand(), profile));
    }
    state.SetItemsProcessed(state.iterations() * 4000 * 4000);
}
BENCHMARK(BM_ToneMap)->Unit(benchmark::kMillisecond);

// A 24-megapixel photo sampled for a 100 × 67 mm engraving at 0.1 mm.
void BM_GrayBitmapOfALargePhoto(benchmark::State& state) {
    RgbaImage photo{6000, 4000, {}};
    photo.pixels.resize(6000u * 4000u * 4u);
    const GreyBitmap grey = photoLike(6000, 4000);
    for (std::size_t i = 0; i < grey.bytes().size(); ++i) {
        const std::uint8_t v = grey.bytes()[i];
        photo.pixels[i * 4] = v;
        photo.pixels[i * 4 + 1] = static_cast<std::uint8_t>(255 - v);
        photo.pixels[i * 4 + 2] = v;
        photo.pixels[i * 4 + 3] = 255;
    }
    DesignElement e;
    e.type = "image";
    for (auto _ : state) {
        benchmark::DoNotOptimize(Gcode::grayBitmap(photo, e, 1000, 667));
    }
}
BENCHMARK(BM_GrayBitmapOfALargePhoto)->Unit(benchmark::kMillisecond);

// A 12-megapixel photo-like PNG decoded: the bounded pass over its data, then libpng's rows.
void BM_DecodeLargePng(benchmark::State& state) {
    const GreyBitmap grey = photoLike(4000, 3000);
    std::vector<std::uint8_t> rgb;
    rgb.reserve(grey.bytes().size() * 3);
    for (const std::uint8_t v : grey.bytes()) {
        rgb.insert(rgb.end(), {v, static_cast<std::uint8_t>(255 - v), v});
    }
    std::string png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                       static_cast<std::size_t>(size));
        },
        &png, 4000, 3000, 3, rgb.data(), 4000 * 3);
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(png.data()),
                                              png.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(decodeImage(bytes));
    }
    state.counters["file_MiB"] = static_cast<double>(png.size()) / (1 << 20);
}
BENCHMARK(BM_DecodeLargePng)->Unit(benchmark::kMillisecond);

// A 4000 × 4000 photo-like RGB PNG in the temporary folder, written once and kept, so that a
// run alone measures the peak memory of reading and dithering without the writing.
std::filesystem::path largePhotoFile() {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "pelkor-bench-photo-4000.png";
    if (!std::filesystem::exists(file)) {
        const GreyBitmap grey = photoLike(4000, 4000);
        std::vector<std::uint8_t> rgb;
        rgb.reserve(grey.bytes().size() * 3);
        for (const std::uint8_t v : grey.bytes()) {
            rgb.insert(rgb.end(), {v, static_cast<std::uint8_t>(255 - v / 2), v});
        }
        const std::filesystem::path part = file.string() + ".part";
        stbi_write_png(part.c_str(), 4000, 4000, 3, rgb.data(), 4000 * 3);
        std::filesystem::rename(part, file);
    }
    return file;
}

// The file read straight to grey over white and dithered by Floyd-Steinberg into a grey
// picture, the dithering following the decoder row by row on a second thread
// (`loadDitheredImageFile`). Run it alone (--benchmark_filter=BM_ReadAndDitherPng4000, a second
// time once the file exists) under /usr/bin/time -v for the peak memory.
void BM_ReadAndDitherPng4000(benchmark::State& state) {
    const std::filesystem::path file = largePhotoFile();
    ImageAdjust adjust;
    adjust.dither = "floyd";
    for (auto _ : state) {
        benchmark::DoNotOptimize(loadDitheredImageFile(file, adjust));
    }
}
BENCHMARK(BM_ReadAndDitherPng4000)->Unit(benchmark::kMillisecond)->Iterations(3);
// One read in a fresh process, as the application makes its first preview: run it alone
// (--benchmark_filter='BM_ReadAndDitherPng4000/iterations:1$') under /usr/bin/time -v.
BENCHMARK(BM_ReadAndDitherPng4000)->Unit(benchmark::kMillisecond)->Iterations(1);

// For contrast: the read, then the dithering of the whole grey picture.
void BM_ReadThenDitherPng4000(benchmark::State& state) {
    const std::filesystem::path file = largePhotoFile();
    ImageAdjust adjust;
    adjust.dither = "floyd";
    for (auto _ : state) {
        const GreyBitmap grey = loadGreyImageFile(file);
        benchmark::DoNotOptimize(VectorOps::ditheredImage(grey, adjust));
    }
}
BENCHMARK(BM_ReadThenDitherPng4000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadThenDitherPng4000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Its two halves apart: the read, and the dithering of the grey picture.
void BM_ReadPngGrey4000(benchmark::State& state) {
    const std::filesystem::path file = largePhotoFile();
    for (auto _ : state) {
        benchmark::DoNotOptimize(loadGreyImageFile(file));
    }
}
BENCHMARK(BM_ReadPngGrey4000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DitheredImage4000(benchmark::State& state) {
    ImageAdjust adjust;
    adjust.dither = "floyd";
    for (auto _ : state) {
        benchmark::DoNotOptimize(VectorOps::ditheredImage(fourThousand(), adjust));
    }
}
BENCHMARK(BM_DitheredImage4000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
