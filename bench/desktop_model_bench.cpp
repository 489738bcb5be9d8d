// desktop_model_bench.cpp - Drag steps, undoable edits, hit tests and arrange units of the
// workspace.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/app_store.h"
#include "app/job_runner.h"
#include "app/template_design_library.h"
#include "app/unavailable_services.h"
#include "desktop/model/arrange_units.h"
#include "desktop/model/launch_arguments.h"
#include "desktop/model/mac_arrange.h"
#include "desktop/model/mac_ws.h"
#include "large_project.h"
#include "platform/key_value_store.h"
#include "platform/virtual_executor.h"

namespace {

using namespace pelkor;

constexpr int kElements = 500;
using bench::largeProject;

struct Workspace {
    Workspace() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "pelkor-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        kv = std::make_unique<KeyValueStore>(folder / "store.sqlite3");
        AppStoreServices services;
        services.designs = &designs;
        services.makeJobRunner = [](AppStore&) { return std::make_unique<UnavailableJobRunner>(); };
        services.dataDir = folder;
        store = std::make_unique<AppStore>(executor, *kv, services);
        AppState state;
        state.projects.push_back(largeProject(kElements));
        store->replaceState(std::move(state));
        arrange = std::make_unique<MacArrange>(*kv);
        ws = std::make_unique<MacWS>(*kv, LaunchArguments(), *arrange);
        ws->setStore(store.get());
        IdSet sel;
        for (int e = 0; e < 50; ++e) {
            sel.insert("el_" + std::to_string(e * 10));
        }
        ws->setSel(sel);
    }
    ~Workspace() {
        ws->setStore(nullptr);
        ws.reset();
        store.reset();
        executor.runReady();
        kv.reset();
        std::filesystem::remove_all(folder);
    }

    std::filesystem::path folder;
    VirtualExecutor executor;
    TemplateDesignLibrary designs;
    std::unique_ptr<KeyValueStore> kv;
    std::unique_ptr<AppStore> store;
    std::unique_ptr<MacArrange> arrange;
    std::unique_ptr<MacWS> ws;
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
