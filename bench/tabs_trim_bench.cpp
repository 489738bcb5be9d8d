// tabs_trim_bench.cpp - The trim tool's hover over 300 shapes (the first one building the outline
// cache, later ones reusing it) and the tabs tool's hover over 50 shapes with tabs.
#include <benchmark/benchmark.h>

#include "bench_workspace.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/tools/trim_tool.h"

namespace {

using namespace pelkor;

// Overlapping 8 mm rectangles and circles on a 6 mm grid, 20 a row.
Project overlappingShapes(int count, bool withTabs) {
    Project p;
    p.bedW = 400;
    p.bedH = 300;
    for (int i = 0; i < count; ++i) {
        DesignElement e;
        e.type = i % 2 == 0 ? "rect" : "ellipse";
        e.x = 10 + (i % 20) * 6.0;
        e.y = 10 + (i / 20) * 6.0;
        e.w = 8;
        e.h = 8;
        if (withTabs) {
            e.tabs = std::vector<double>{0.125, 0.375, 0.625, 0.875};
        }
        p.elements.push_back(e);
    }
    return p;
}

// Points along the left edges of the middle row, where every edge crosses its neighbours.
Point hoverPoint(int n) {
    return {10 + (n % 20) * 6.0, 10 + 7 * 6.0 + 2 + (n % 4) * 0.5};
}

void BM_TrimHoverFirst300(benchmark::State& state) {
    bench::BenchWorkspace w(overlappingShapes(300, false));
    w.ws->setScale(4);
    int n = 0;
    for (auto _ : state) {
        std::optional<TrimCache> cache;  // as after any change of the element list
        std::optional<TrimPick> pick = trimPieceAt(*w.ws, cache, hoverPoint(n++));
        if (!pick) {
            state.SkipWithError("no piece under the pointer");
        }
        benchmark::DoNotOptimize(pick);
    }
}
BENCHMARK(BM_TrimHoverFirst300)->Unit(benchmark::kMillisecond);

void BM_TrimHoverLater300(benchmark::State& state) {
    bench::BenchWorkspace w(overlappingShapes(300, false));
    w.ws->setScale(4);
    MacTools tools(*w.ws, *w.arrange);
    tools.updateTrimHover(hoverPoint(0));
    int n = 0;
    for (auto _ : state) {
        tools.updateTrimHover(hoverPoint(n++));
        if (tools.shown().trimHover.empty()) {
            state.SkipWithError("no piece under the pointer");
        }
    }
}
BENCHMARK(BM_TrimHoverLater300)->Unit(benchmark::kMicrosecond);

void BM_TabHover50(benchmark::State& state) {
    bench::BenchWorkspace w(overlappingShapes(50, true));
    w.ws->setScale(4);
    MacTools tools(*w.ws, *w.arrange);
    int n = 0;
    for (auto _ : state) {
        tools.updateTabHover({10 + (n % 20) * 6.0, 12 + (n % 2) * 6.0});
        ++n;
        if (!tools.shown().tabHover) {
            state.SkipWithError("nothing under the pointer");
        }
    }
}
BENCHMARK(BM_TabHover50)->Unit(benchmark::kMicrosecond);

}  // namespace
