// desktop_model_bench.cpp - Drag steps, undoable edits, hit tests and arrange units of the
// workspace, and the main thread's share of an autosave.
#include <benchmark/benchmark.h>

#include <string>
#include <thread>

#include "bench_workspace.h"
#include "desktop/model/bars/arrange_units.h"
#include "desktop/model/files/autosave_loop.h"
#include "large_project.h"
#include "model/text/json_record.h"
#include "platform/files.h"
#include "star_project.h"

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

// The same step on a design of 100,000 points: 100 of 2,000 closed 50-point stars moved, the
// gesture's snapshot taken once before the steps. Only the moved stars' points are copied.
void BM_DragStepLargeDesign(benchmark::State& state) {
    bench::BenchWorkspace w(bench::starProject(2000));
    IdSet sel;
    for (int e = 0; e < 100; ++e) {
        sel.insert("el_" + std::to_string(e * 20));
    }
    w.ws->setSel(sel);
    w.ws->pushUndo();
    for (auto _ : state) {
        w.ws->moveSelection(false, 0.5, 0.25);
        state.PauseTiming();
        w.executor.runReady();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DragStepLargeDesign)->Unit(benchmark::kMicrosecond);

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

constexpr int kAutosaveElements = 2000;
constexpr std::size_t kPhotoBytes = 5 << 20;

// The main thread's CPU time of one autosave of 2,000 elements and a 5 MB photo: taking the
// workspace's shared project, starting the worker and taking its result back. Encoding and the
// atomic write run on the worker; the stand-in encoder writes the project's JSON followed by
// the photo's bytes, as a project file that carries its pictures would.
void BM_AutosaveMainThread(benchmark::State& state) {
    bench::BenchWorkspace w(largeProject(kAutosaveElements));
    const std::filesystem::path photo = w.folder / "photo.jpg";
    writeFileAtomically(photo, std::string(kPhotoBytes, '\x5a'));
    w.store->editProject(w.store->projects()[0]->id, [&](Project& p) {
        DesignElement image;
        image.id = "photo";
        image.type = "image";
        image.src = photo.string();
        image.w = 200;
        image.h = 150;
        p.elements.push_back(std::move(image));
    });
    AutosaveLoop loop(
        w.executor, w.folder, [&] { return w.store->activeShared(); },
        [](const Project& p) {
            std::string bytes = *encodeJsonText(p);
            for (const DesignElement& e : p.elements) {
                if (e.type == "image" && e.src) {
                    bytes += readFileLimited(*e.src, 64 << 20);
                }
            }
            return bytes;
        });
    std::uintmax_t fileBytes = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        // Only the executor's turns that ran something count: the polls between them stand for
        // the event loop's idle time while the worker encodes and writes.
        Clock::duration mainThread{};
        Clock::time_point start = Clock::now();
        TaskHandle<std::optional<std::filesystem::path>> save = spawn(w.executor, loop.autosave());
        w.executor.runReady();
        mainThread += Clock::now() - start;
        const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(60);
        while (!save.done() && Clock::now() < giveUp) {
            start = Clock::now();
            if (w.executor.runReady() > 0) {
                mainThread += Clock::now() - start;
                continue;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        state.SetIterationTime(std::chrono::duration<double>(mainThread).count());
        if (!save.done() || !save.result()) {
            state.SkipWithError("the autosave wrote nothing");
            break;
        }
        fileBytes = std::filesystem::file_size(*save.result());
    }
    state.counters["file_bytes"] = static_cast<double>(fileBytes);
}
BENCHMARK(BM_AutosaveMainThread)->UseManualTime()->Iterations(40)->Unit(benchmark::kMicrosecond);

}  // namespace
