// handles_bench.cpp - Handle drags over a large selection, and the handle hit test of a hover.
#include <benchmark/benchmark.h>

#include <set>
#include <string>

#include "bench_workspace.h"
#include "desktop/model/select/selection_frame.h"
#include "desktop/model/select/xform_drag.h"
#include "desktop/model/tools/mac_tools.h"
#include "large_project.h"

namespace {

using namespace pelkor;

constexpr int kSelected = 500;

// 500 mixed elements (texts, rectangles, ellipses, polylines), all selected.
struct Selected : bench::BenchWorkspace {
    Selected() : BenchWorkspace(bench::largeProject(kSelected)) {
        IdSet ids;
        for (const DesignElement& e : store->activeProject()->elements) {
            ids.insert(e.id);
        }
        ws->setSel(std::move(ids));
    }
};

// One drag step of a handle: every element worked out from the press and the project handed
// to the store. Argument 0: the bottom-right size handle; 1: its rotate zone.
void BM_HandleDragStep(benchmark::State& state) {
    Selected w;
    const XFrame frame = *selectionFrame(*w.ws);
    const int handle = state.range(0) == 0 ? 8 : 18;
    const Point corner = handlePoint(8, frame.box);
    beginTransformDrag(*w.ws, handle, corner);
    int i = 0;
    for (auto _ : state) {
        const double d = 1 + i++ % 20;
        dragTransformHandle(*w.ws, *w.arrange, false, false, corner + Point{d, -d});
        state.PauseTiming();
        w.executor.runReady();  // the cancelled save requests end, as on the event loop
        state.ResumeTiming();
    }
    endTransformDrag(*w.ws);
}
BENCHMARK(BM_HandleDragStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The hit test of one hover over the frame of one selected element among 2,000, as the canvas
// pointer asks it of the editing tools.
void BM_TransformHandleAt(benchmark::State& state) {
    bench::BenchWorkspace w(bench::largeProject(2000));
    MacTools tools(*w.ws, *w.arrange);
    const DesignElement& e = w.store->activeProject()->elements[1];
    w.ws->setSel({e.id});
    const XFrame frame = *selectionFrame(*w.ws);
    const Point corner = w.ws->toView(handlePoint(2, frame.box));
    int i = 0;
    for (auto _ : state) {
        const double d = i++ % 30;
        benchmark::DoNotOptimize(tools.transformHandleAt(corner + Point{d, -d}));
    }
}
BENCHMARK(BM_TransformHandleAt)->Unit(benchmark::kMicrosecond);

}  // namespace
