// freehand_bench.cpp - Freehand strokes: smoothing a long stroke and one eraser step on it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "phone/model/editor/freehand.h"

namespace {

using namespace pelkor;

constexpr int kPoints = 5000;

// A wavy hand-drawn line 250 mm long, a point every 0.05 mm.
std::vector<PointF> longStroke() {
    std::vector<PointF> points;
    points.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const double x = 20 + i * 0.05;
        points.push_back(PointF{x, 100 + 6 * std::sin(x / 7), {}, {}, {}, {}});
    }
    return points;
}

void BM_SmoothStroke(benchmark::State& state) {
    const std::vector<PointF> points = longStroke();
    for (auto _ : state) {
        benchmark::DoNotOptimize(smoothStroke(points, true));
    }
    state.counters["points"] = kPoints;
}
BENCHMARK(BM_SmoothStroke)->Unit(benchmark::kMillisecond);

// One eraser call through the middle of the stroke: densify near the disc, split, simplify.
void BM_EraseStep(benchmark::State& state) {
    DesignElement stroke;
    stroke.id = "el_stroke";
    stroke.type = "draw";
    stroke.name = "Draw";
    stroke.points = longStroke();
    const std::vector<DesignElement> original{stroke};
    std::vector<DesignElement> list;
    for (auto _ : state) {
        state.PauseTiming();
        list = original;
        state.ResumeTiming();
        benchmark::DoNotOptimize(eraseStrokesAt(list, 145, 100 + 6 * std::sin(145 / 7.0), 3));
    }
    state.counters["points"] = kPoints;
}
BENCHMARK(BM_EraseStep)->Unit(benchmark::kMicrosecond);

}  // namespace
