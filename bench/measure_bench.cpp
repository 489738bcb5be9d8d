// measure_bench.cpp - The measure tool: measuring a long path and a text again, and picking a
// segment among many.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench_workspace.h"
#include "desktop/model/tools/mac_measure.h"

namespace {

using namespace pelkor;

// A zigzag path of `points` points in one open sub-path.
Project pathProject(int points) {
    DesignElement path;
    path.id = "path";
    path.type = "path";
    std::vector<PointF> line;
    for (int i = 0; i < points; ++i) {
        line.push_back({10 + i * 0.025, 50 + 20 * std::sin(i * 0.01), std::nullopt, std::nullopt,
                        std::nullopt, std::nullopt});
    }
    path.paths = std::vector<std::vector<PointF>>{line};
    Project p;
    p.id = "bench";
    p.elements = {path};
    return p;
}

Project textProject() {
    DesignElement text;
    text.id = "text";
    text.type = "text";
    text.x = 20;
    text.y = 50;
    text.text = "PELKOR Studio measures!?";  // 24 characters
    text.fontFamily = "sans";
    text.fontSize = 12;
    Project p;
    p.id = "bench";
    p.elements = {text};
    return p;
}

// One refresh and the rows the card shows after it.
void refreshAndRows(benchmark::State& state, Project project, const std::string& id) {
    bench::BenchWorkspace w(std::move(project));
    MacMeasure measure(*w.ws, *w.store);
    for (auto _ : state) {
        measure.refresh({id});
        benchmark::DoNotOptimize(measure.shapeInfoRows());
        benchmark::DoNotOptimize(measure.segmentInfoRows());
    }
    state.counters["segments"] = static_cast<double>(measure.segs().size());
}

void BM_MeasureRefreshPath10k(benchmark::State& state) {
    refreshAndRows(state, pathProject(10000), "path");
}
BENCHMARK(BM_MeasureRefreshPath10k)->Unit(benchmark::kMillisecond);

void BM_MeasureRefreshText24(benchmark::State& state) {
    refreshAndRows(state, textProject(), "text");
}
BENCHMARK(BM_MeasureRefreshText24)->Unit(benchmark::kMillisecond);

// A hover's pick among 10,000 straight segments (every segment is looked at).
void BM_MeasurePickSegment10k(benchmark::State& state) {
    bench::BenchWorkspace w(pathProject(10001));
    MacMeasure measure(*w.ws, *w.store);
    measure.refresh({"path"});
    w.ws->setScale(2);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(measure.pickSegment({10.0 + (i++ % 250), 55}));
    }
    state.counters["segments"] = static_cast<double>(measure.segs().size());
}
BENCHMARK(BM_MeasurePickSegment10k)->Unit(benchmark::kMicrosecond);

}  // namespace
