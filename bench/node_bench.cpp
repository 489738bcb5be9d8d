// node_bench.cpp - Node editing on a closed path of 20,000 nodes: one drag step, and the node and
// segment hit test of the cursor.
#include <benchmark/benchmark.h>

#include "node_edit_bench.h"

namespace {

using namespace pelkor;

// As the application does first thing in main.
const bool kKeepFreedMemory = (keepFreedMemory(), true);

// One step of a node drag: the lists rebuilt from the drag's base, written into the path (its
// curves flattened again) and handed to the store.
void BM_NodeDragStep20k(benchmark::State& state) {
    bench::NodeBench b(20000);
    const Point first{350, 200};
    if (b.tools->nodePress(first, 3, false) != "node") {
        state.SkipWithError("no node under the press");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        b.tools->dragNodes(first + Point{1.0 + (i++ % 40) * 0.1, 0.5}, false);
        state.PauseTiming();
        b.w.executor.runReady();  // the store's save requests, as on the event loop
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NodeDragStep20k)->Unit(benchmark::kMillisecond);

// The cursor's hit test over every node and then every segment, at a point near none.
void BM_NodeHitTest20k(benchmark::State& state) {
    bench::NodeBench b(20000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(b.tools->nodeCursorName({200, 200}));
    }
}
BENCHMARK(BM_NodeHitTest20k)->Unit(benchmark::kMillisecond);

}  // namespace
