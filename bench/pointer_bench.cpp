// pointer_bench.cpp - Steps of the canvas pointer over large projects: a snapped move, a hover.
#include <benchmark/benchmark.h>

#include "bench_workspace.h"
#include "desktop/model/select/mac_pointer.h"
#include "geometry/shapes/element_geometry.h"
#include "large_project.h"

namespace {

using namespace pelkor;

// One real move-drag step of a selected shape, snapping against the other 2,000 shapes' boxes
// (collected once, on the first step), the move handed to the store.
void BM_SnappedMoveStep(benchmark::State& state) {
    bench::BenchWorkspace w(bench::largeProject(2001));
    MacPointer pointer(*w.ws, w.executor);
    const DesignElement& first = w.store->activeProject()->elements.front();
    const Point start = w.ws->toView(elementLocalBounds(first).center());
    w.ws->setSel({first.id});
    pointer.dragChanged(DragEvent{start, start, {0, 0}});
    int i = 0;
    for (auto _ : state) {
        const Point at = start + Point{10.0 + (i++ % 40), 3.0};
        pointer.dragChanged(DragEvent{at, start, at - start});
        state.PauseTiming();
        w.executor.runReady();  // the cancelled save requests end, as on the event loop
        state.ResumeTiming();
    }
    pointer.dragEnded(DragEvent{start, start, {0, 0}});
}
BENCHMARK(BM_SnappedMoveStep)->Unit(benchmark::kMicrosecond);

// The pointer moving over 5,000 shapes without a button down.
void BM_HoverOverManyShapes(benchmark::State& state) {
    bench::BenchWorkspace w(bench::largeProject(5000));
    MacPointer pointer(*w.ws, w.executor);
    w.ws->setTool("trim");
    int i = 0;
    for (auto _ : state) {
        pointer.hover(Point{100.0 + (i++ % 200), 150.0});
    }
}
BENCHMARK(BM_HoverOverManyShapes)->Unit(benchmark::kMicrosecond);

}  // namespace
