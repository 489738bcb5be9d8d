// tool_dialogs_bench.cpp - The trace dialog's retrace, the adjust dialog's preview redraw, and
// the trace dialog closed while it reads a 49-megapixel photo.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/files/picture.h"
#include "bench_workspace.h"
#include "desktop/model/tools/adjust_dialog.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/tools/trace_dialog.h"
#include "geometry/regions/trace.h"
#include "image/decode_step.h"
#include "image/dither.h"
#include "image/photo_bitmap.h"
#include "platform/awaitables.h"
#include "platform/files.h"
#include "platform/task.h"
#include "timed_executor.h"

namespace {

using namespace pelkor;

// A photo-like grid: a tone ramp with dark discs and a ring, `side` samples square.
GreyBitmap sampleGrid(int side) {
    GreyBitmap grid(side, side);
    auto bytes = grid.bytes();
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const double u = static_cast<double>(x) / side;
            const double v = static_cast<double>(y) / side;
            double tone = 180 + 60 * u;
            for (int k = 0; k < 9; ++k) {
                const double cx = 0.2 + 0.3 * (k % 3);
                const double cy = 0.2 + 0.3 * (k / 3);
                if (std::hypot(u - cx, v - cy) < 0.08 + 0.01 * k) {
                    tone = 40 + 8 * k;
                }
            }
            const double r = std::hypot(u - 0.5, v - 0.5);
            if (r > 0.44 && r < 0.47) {
                tone = 20;
            }
            bytes[static_cast<std::size_t>(y) * side + x] = static_cast<std::uint8_t>(tone);
        }
    }
    return grid;
}

// The worker's share of one retrace at the largest grid, 900 × 900 (target: within 25 ms).
void BM_Retrace900(benchmark::State& state) {
    const TraceGridSize size = traceGridSize(100, 100);
    const GreyBitmap grid = sampleGrid(size.columns);
    const VectorOps::TraceParams params;
    std::size_t loops = 0;
    for (auto _ : state) {
        const TraceLoops result =
            VectorOps::trace(grid.bytes(), grid.width(), grid.height(), params);
        loops = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["loops"] = static_cast<double>(loops);
}
BENCHMARK(BM_Retrace900)->Unit(benchmark::kMillisecond);

// One redraw of the adjusted preview at the dialog's limit, 420 × 420, by image mode (target:
// within 5 ms).
void BM_AdjustPreview420(benchmark::State& state) {
    static const char* const kModes[] = {"grayscale", "floyd", "jarvis", "halftone"};
    const GreyBitmap grid = sampleGrid(kAdjustPreviewLimit);
    ImageAdjust adjust;
    adjust.brightness = 12;
    adjust.contrast = 20;
    adjust.gamma = 1.4;
    adjust.dither = kModes[state.range(0)];
    for (auto _ : state) {
        benchmark::DoNotOptimize(VectorOps::ditheredImage(grid, adjust));
    }
    state.SetLabel(adjust.dither);
}
BENCHMARK(BM_AdjustPreview420)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// A 7,000 × 7,000 photo (49 megapixels: gradients under noise, about 12 MB) as a JPEG file,
// written once for the run; removed at exit.
struct LargePhoto {
    LargePhoto() {
        folder = std::filesystem::temp_directory_path() / "pelkor-bench-large-photo";
        std::filesystem::create_directories(folder);
        file = folder / "photo-49mp.jpg";
        Picture picture;
        picture.width = kSide;
        picture.height = kSide;
        picture.pixels.resize(static_cast<std::size_t>(kSide) * kSide * 4);
        std::uint32_t seed = 1;
        std::uint8_t* p = picture.pixels.data();
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x, p += 4) {
                seed = seed * 1664525u + 1013904223u;
                p[0] = static_cast<std::uint8_t>(x * 200 / kSide + (seed >> 28));
                p[1] = static_cast<std::uint8_t>(y * 200 / kSide + ((seed >> 24) & 15));
                p[2] = static_cast<std::uint8_t>((x + y) & 255);
                p[3] = 255;
            }
        }
        writeFileAtomically(file, encodeJpeg(picture, 90).value());
    }
    ~LargePhoto() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    static constexpr int kSide = 7000;
    std::filesystem::path folder;
    std::filesystem::path file;
};

const std::filesystem::path& largePhoto() {
    static const LargePhoto photo;
    return photo.file;
}

// The decode's steps so far (pieces of compressed data read), of every decode.
std::atomic<int> decodeSteps{0};
void countStep(const CancelToken&) {
    ++decodeSteps;
}

// The steps of one whole decode of the photo, counted once.
int wholeDecodeSteps() {
    static const int steps = [] {
        observeDecodeSteps(&countStep);
        decodeSteps = 0;
        (void)loadPictureFile(largePhoto(), kMaxPictureFileBytes, CancelToken());
        observeDecodeSteps(nullptr);
        return decodeSteps.load();
    }();
    return steps;
}

Project photoProject() {
    Project project;
    project.id = "pr_photo";
    project.name = "Photo";
    DesignElement photo;
    photo.id = "el_photo";
    photo.type = "image";
    photo.x = 10;
    photo.y = 10;
    photo.w = 100;
    photo.h = 100;
    photo.src = largePhoto().string();
    project.elements.push_back(std::move(photo));
    return project;
}

// Where the read is when the dialog closes: at its first step, halfway through the compressed
// data, or past its last piece (colour conversion and scaling inside the libraries).
const char* const kReadPlaces[] = {"at the first step", "halfway", "past the last piece"};

// Runs the executor until the read has reached `place`.
void readUntil(VirtualExecutor& executor, int place) {
    const int target = place == 0 ? 1 : place == 1 ? wholeDecodeSteps() / 2 : wholeDecodeSteps();
    // The read's progress posts nothing to the executor: it is looked at every millisecond.
    while (decodeSteps.load() < target) {
        executor.runReady();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (place == 2) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Lets a read no longer waited for end before the next iteration, so that it does not slow it.
void settle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
}

// The Trace dialog closed while it reads the 49-megapixel photo: the longest piece of the main
// thread's work from the close on, the close itself included (target: under 16 ms).
void BM_CloseTraceDuringLargeRead(benchmark::State& state) {
    (void)wholeDecodeSteps();
    bench::BenchWorkspace w(photoProject());
    w.ws->setSel({"el_photo"});
    MacTools tools(*w.ws, *w.arrange);
    tools.update([](ToolsShown& s) { s.dialog = "trace"; });
    bench::TimedExecutor timed(w.executor);
    observeDecodeSteps(&countStep);
    double longest = 0;
    double mostCpu = 0;
    for (auto _ : state) {
        decodeSteps = 0;
        auto model = std::make_unique<TraceDialogModel>(*w.ws, tools, timed);
        model->load();
        readUntil(w.executor, static_cast<int>(state.range(0)));
        timed.resetLongest();
        timed.run([&] { model.reset(); });
        w.executor.runUntil([] { return false; }, std::chrono::milliseconds(20));
        state.SetIterationTime(timed.longestMs() / 1000);
        longest = std::max(longest, timed.longestMs());
        mostCpu = std::max(mostCpu, timed.mostCpuMs());
        state.PauseTiming();
        settle();
        state.ResumeTiming();
    }
    observeDecodeSteps(nullptr);
    state.counters["longest_ms"] = longest;
    state.counters["most_cpu_ms"] = mostCpu;
    state.SetLabel(kReadPlaces[state.range(0)]);
}
BENCHMARK(BM_CloseTraceDuringLargeRead)
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The same close as the dialog made it before: its worker read the photo whole, without a token,
// and the close waited for it.
void BM_CloseWaitingForTheWholeLargeRead(benchmark::State& state) {
    (void)wholeDecodeSteps();
    VirtualExecutor executor;
    bench::TimedExecutor timed(executor);
    observeDecodeSteps(&countStep);
    DesignElement element = photoProject().elements.front();
    double longest = 0;
    for (auto _ : state) {
        decodeSteps = 0;
        auto workers = std::make_unique<WorkerGroup>();
        auto read = [&]() -> Task<void> {
            auto call = onWorker(*workers, [element] {
                const std::optional<Picture> picture = loadPictureFile(*element.src);
                const TraceGridSize grid = traceGridSize(element.w, element.h);
                return picture ? Gcode::grayBitmap(*picture, element, grid.columns, grid.rows)
                               : std::nullopt;
            });
            (void)co_await call;
        };
        (void)spawn(timed, read());
        readUntil(executor, static_cast<int>(state.range(0)));
        timed.resetLongest();
        timed.run([&] { workers.reset(); });
        executor.runReady();
        state.SetIterationTime(timed.longestMs() / 1000);
        longest = std::max(longest, timed.longestMs());
    }
    observeDecodeSteps(nullptr);
    state.counters["longest_ms"] = longest;
    state.SetLabel(kReadPlaces[state.range(0)]);
}
BENCHMARK(BM_CloseWaitingForTheWholeLargeRead)
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
