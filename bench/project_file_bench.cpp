// project_file_bench.cpp - The project file: the fingerprint of a large project, and writing
// and reading one that carries a 10 MB photo.
#include <benchmark/benchmark.h>
#include <stb/stb_image_write.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/files/project_file.h"
#include "large_project.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

using namespace pelkor;
namespace fs = std::filesystem;

using bench::largeProject;

// Appends instead of assigning, so the PNG comes out whole however many pieces the writer hands
// over; `context` must be the std::string passed beside this callback.
void appendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

// A PNG of noise, which does not compress: about 10 MB.
std::string photoBytes() {
    constexpr int kSide = 1620;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(kSide) * kSide * 4);
    // The fixed seed gives the same pixels in every run, so timings and file sizes stay
    // comparable. 1620 × 1620 × 4 makes 10,497,600 bytes of noise.
    std::mt19937 random(7);
    for (unsigned char& p : pixels) {
        p = static_cast<unsigned char>(random());
    }
    std::string out;
    // The last argument is the length of a row in bytes, 1620 × 4 = 6480, as the rows lie without
    // padding.
    stbi_write_png_to_func(appendBytes, &out, kSide, kSide, 4, pixels.data(), kSide * 4);
    return out;
}

void BM_FingerprintLargeProject(benchmark::State& state) {
    const Project project = largeProject(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(PKProjectFile::fingerprint(project));
    }
}
BENCHMARK(BM_FingerprintLargeProject)->Arg(5000)->Unit(benchmark::kMillisecond);

// The image element holds only the photo's path, so the fixture has to outlive every use of its
// project: its end deletes the folder.
struct PhotoProject {
    fs::path imports = privateTempDir() / "bench-imports";
    Project project;

    PhotoProject() {
        fs::create_directories(imports);
        const fs::path photo = imports / "photo.png";
        writeFileAtomically(photo, photoBytes());
        project = largeProject(100);
        DesignElement image;
        image.type = "image";
        image.src = photo.string();
        project.elements.push_back(image);
    }
    ~PhotoProject() {
        std::error_code ec;
        // With an error code a failed removal is ignored; the throwing overload could end the
        // process from a destructor.
        fs::remove_all(imports, ec);
    }
};

void BM_WriteProjectWithPhoto(benchmark::State& state) {
    PhotoProject fixture;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string file = PKProjectFile::encode(fixture.project, fixture.imports);
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["fileMB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_WriteProjectWithPhoto)->Unit(benchmark::kMillisecond);

void BM_ReadProjectWithPhoto(benchmark::State& state) {
    PhotoProject fixture;
    // Encoded once before the loop, so only decoding is timed.
    const std::string file = PKProjectFile::encode(fixture.project, fixture.imports);
    const fs::path restored = fixture.imports / "restored";
    for (auto _ : state) {
        auto decoded = PKProjectFile::decode(file, restored);
        benchmark::DoNotOptimize(decoded);
        state.PauseTiming();
        std::error_code ec;
        // Each pass starts without the folder, so no decode meets files of the one before; the
        // removal stays off the clock.
        fs::remove_all(restored, ec);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadProjectWithPhoto)->Unit(benchmark::kMillisecond);

}  // namespace
