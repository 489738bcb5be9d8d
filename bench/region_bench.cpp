// region_bench.cpp - Booleans and offsets of many contours, and tracing a large bitmap.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/regions/boolean_op.h"
#include "geometry/regions/offset.h"
#include "geometry/regions/trace.h"
#include "platform/memory_tuning.h"

namespace {

using namespace pelkor;

// The allocator as the application sets it at start: freed memory stays in the process.
const bool kKeepFreedMemory = (keepFreedMemory(), true);

// 10,000 circles 4 mm across, 3 mm apart on a 100 × 100 grid: every one overlaps its
// neighbours, so the union is one large outline full of small holes (about 50 points each).
std::vector<DesignElement> overlappingCircles() {
    std::vector<DesignElement> out;
    out.reserve(10000);
    for (int r = 0; r < 100; ++r) {
        for (int c = 0; c < 100; ++c) {
            DesignElement e;
            e.type = "ellipse";
            e.x = c * 3.0;
            e.y = r * 3.0;
            e.w = 4;
            e.h = 4;
            out.push_back(e);
        }
    }
    return out;
}

void BM_UnionTenThousandContours(benchmark::State& state) {
    const std::vector<DesignElement> circles = overlappingCircles();
    std::size_t contours = 0;
    for (auto _ : state) {
        auto result = VectorOps::boolean(circles, "union");
        contours = result ? result->size() : 0;
        benchmark::DoNotOptimize(result);
    }
    state.counters["contours"] = static_cast<double>(contours);
}
BENCHMARK(BM_UnionTenThousandContours)->Unit(benchmark::kMillisecond);

void BM_OffsetTenThousandContours(benchmark::State& state) {
    const char* joins[] = {"miter", "round", "bevel"};
    const char* join = joins[state.range(0)];
    state.SetLabel(join);
    const std::vector<DesignElement> circles = overlappingCircles();
    for (auto _ : state) {
        benchmark::DoNotOptimize(VectorOps::offset(circles, join, 0.3));
    }
}
BENCHMARK(BM_OffsetTenThousandContours)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A 2000 × 2000 scan: 10,000 black rings (radius 8 px with a hole of radius 3 px) on white,
// with a little noise in the grey levels, as a scanned drawing has.
std::vector<std::uint8_t> ringsImage() {
    constexpr int kSize = 2000;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kSize) * kSize);
    std::uint32_t seed = 12345;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const int dx = x % 20 - 10;
            const int dy = y % 20 - 10;
            const int d2 = dx * dx + dy * dy;
            seed = seed * 1664525u + 1013904223u;
            const int noise = static_cast<int>(seed >> 28);
            const bool ink = d2 <= 64 && d2 > 9;
            bytes[static_cast<std::size_t>(y) * kSize + x] =
                static_cast<std::uint8_t>(ink ? 20 + noise : 235 + noise);
        }
    }
    return bytes;
}

void BM_TraceManyShapes(benchmark::State& state) {
    const std::vector<std::uint8_t> image = ringsImage();
    const VectorOps::TraceParams params{128, 0, 2, static_cast<double>(state.range(0))};
    std::size_t loops = 0;
    for (auto _ : state) {
        auto result = VectorOps::trace(image, 2000, 2000, params);
        loops = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["loops"] = static_cast<double>(loops);
    state.SetItemsProcessed(state.iterations() * 2000 * 2000);
}
BENCHMARK(BM_TraceManyShapes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same without kept working memory: what the first trace of a picture costs.
void BM_TraceManyShapesFirstUse(benchmark::State& state) {
    const std::vector<std::uint8_t> image = ringsImage();
    const VectorOps::TraceParams params{128, 0, 2, 0};
    for (auto _ : state) {
        VectorOps::TraceBuffers fresh;
        benchmark::DoNotOptimize(VectorOps::trace(image, 2000, 2000, params, fresh));
    }
}
BENCHMARK(BM_TraceManyShapesFirstUse)->Unit(benchmark::kMillisecond);

}  // namespace
