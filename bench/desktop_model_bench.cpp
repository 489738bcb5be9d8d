// desktop_model_bench.cpp - Drag steps, undoable edits, hit tests and arrange units of the
// workspace.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_workspace.h"
#include "desktop/model/arrange_units.h"

namespace {

using namespace pelkor;

constexpr int kElements = 500;

// 500 elements on a 400 × 400 bed in a 25 × 20 grid: a quarter texts, the rest rectangles,
// ellipses and polylines of 12 points, a third of them turned.
Project largeProject() {
    Project project;
    project.bedW = 400;
    project.bedH = 400;
    for (int e = 0; e < kElements; ++e) {
        DesignElement element;
        element.id = "el_" + std::to_string(e);
        element.x = (e % 25) * 16.0;
        element.y = (e / 25) * 20.0;
        element.w = 12;
        element.h = 14;
        element.rotation = e % 3 == 0 ? 30 : 0;
        switch (e % 4) {
            case 0:
                element.type = "text";
                element.text = "Serial " + std::to_string(e);
                element.fontSize = 4;
                break;
            case 1:
                element.type = "rect";
                break;
            case 2:
                element.type = "ellipse";
                break;
            default: {
                element.type = "polyline";
                std::vector<PointF> points;
                for (int i = 0; i < 12; ++i) {
                    PointF point;
                    point.x = element.x + i;
                    point.y = element.y + (i % 2) * 10;
                    points.push_back(point);
                }
                element.points = std::move(points);
            }
        }
        project.elements.push_back(std::move(element));
    }
    return project;
}

// 50 of the 500 elements selected.
struct Workspace : bench::BenchWorkspace {
    Workspace() : BenchWorkspace(largeProject()) {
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
