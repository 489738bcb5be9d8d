// tool_dialogs_bench.cpp - The trace dialog's retrace and the adjust dialog's preview redraw.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "desktop/model/tools/adjust_dialog.h"
#include "desktop/model/tools/trace_dialog.h"
#include "geometry/regions/trace.h"
#include "image/dither.h"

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

}  // namespace
