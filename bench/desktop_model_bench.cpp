// desktop_model_bench.cpp - Drag steps, undoable edits, hit tests and arrange units of the
// workspace.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_workspace.h"
#include "desktop/model/arrange_units.h"
#include "large_project.h"

namespace {

using namespace pelkor;

constexpr int kElements = 500;
using bench::largeProject;

// 50 of the 500 elements selected.
struct Workspace : bench::BenchWorkspace {
    Workspace() : BenchWorkspace(largeProject(kElements)) {
        IdSet sel;
        for (int e = 0; e < 50; ++e) {
            sel.insert("el_" + std::to_string(e * 10));
        }
        ws->setSel(sel);
    }
};

// One pointer-drag step: 50 of 500 elements moved without a snapshot, the project handed to
// the store and a save requested.
void BM_DragStep(benchmark::State& state) {
    Workspace w;
    for (auto _ : state) {
        w.ws->moveSelection(false, 0.5, 0.25);
        state.PauseTiming();
        w.executor.runReady();  // the cancelled save requests end, as on the event loop
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond);

// An undoable edit: the same with a snapshot taken and the redo stack emptied.
void BM_UndoableEdit(benchmark::State& state) {
    Workspace w;
    for (auto _ : state) {
        w.ws->moveSelection(true, 0.5, 0.25);
        state.PauseTiming();
        w.executor.runReady();  // the cancelled save requests end, as on the event loop
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoableEdit)->Unit(benchmark::kMicrosecond);

// A hover over empty space: every element of the project is tested.
void BM_HitTestMiss(benchmark::State& state) {
    Workspace w;
    w.ws->hitTest({395, 395});  // lays the texts out once
    for (auto _ : state) {
        benchmark::DoNotOptimize(w.ws->hitTest({395, 395}));
    }
}
BENCHMARK(BM_HitTestMiss)->Unit(benchmark::kMicrosecond);

// Units of 50 selected shapes and texts with inner objects merged.
void BM_ArrangeUnits(benchmark::State& state) {
    Workspace w;
    const std::vector<DesignElement> selected = w.ws->selectedElements();
    for (auto _ : state) {
        benchmark::DoNotOptimize(arrangeUnitsForEdgeMove(selected, true));
    }
}
BENCHMARK(BM_ArrangeUnits)->Unit(benchmark::kMicrosecond);

}  // namespace
