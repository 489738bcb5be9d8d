// start_bench.cpp - The start's load of a large stored state: its time and its peak memory.
//
// Peak memory is counted two ways: the heap by this program's own operator new (the live bytes'
// high mark above what was live before the start), and the resident set's high mark above the
// resident set before it (the kernel's peak, reset through /proc/self/clear_refs).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/counted_heap.h"
#include "app/large_state.h"
#include "app/services/job_runner.h"
#include "app/services/template_design_library.h"
#include "app/services/unavailable_services.h"
#include "app/store/app_store.h"
#include "app/store/state_size.h"
#include "app/store/stored_state.h"
#include "model/app/app_state_text.h"
#include "model/text/json_record.h"
#include "platform/key_value_store.h"
#include "platform/virtual_executor.h"
#include "resident_memory.h"
#include "stored_library.h"

namespace {

using namespace pelkor;

using bench::kMegabyte;
using bench::libraryShape;
using bench::resetPeakResident;
using bench::statusBytes;
using bench::StoredLargeState;

// The start as the program makes it: the store file opened, then the store, which reads,
// decodes and installs the state before its constructor returns.
void BM_StartWithLargeState(benchmark::State& state) {
    const StoredLargeState stored(libraryShape(state.range(0)));
    double peakHeap = 0;
    double peakResident = 0;
    bool residentKnown = true;
    for (auto _ : state) {
        const std::int64_t before = test::liveHeapBytes();
        test::restartPeakHeap();
        malloc_trim(0);  // what earlier work freed no longer counts as resident
        residentKnown = resetPeakResident() && residentKnown;
        const double residentBefore = statusBytes("VmRSS");
        {
            VirtualExecutor executor;
            TemplateDesignLibrary designs;
            KeyValueStore kv(stored.folder / "store.sqlite3");
            AppStoreServices services;
            services.designs = &designs;
            services.makeJobRunner = [](AppStore&) {
                return std::make_unique<UnavailableJobRunner>();
            };
            services.dataDir = stored.folder;
            AppStore store(executor, kv, services);
            benchmark::DoNotOptimize(store.projects().size());
            state.PauseTiming();
            peakHeap = std::max(peakHeap, static_cast<double>(test::peakHeapBytes() - before));
            peakResident = std::max(peakResident, statusBytes("VmHWM") - residentBefore);
        }
        state.ResumeTiming();
    }
    state.counters["state_MB"] = static_cast<double>(stored.bytes) / kMegabyte;
    state.counters["peak_heap_MB"] = peakHeap / kMegabyte;
    state.counters["peak_heap_x_state"] = peakHeap / static_cast<double>(stored.bytes);
    if (residentKnown) {
        state.counters["peak_rss_delta_MB"] = peakResident / kMegabyte;
    }
}
BENCHMARK(BM_StartWithLargeState)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

// The read alone: the stored value out of the key-value store and decoded.
void BM_ReadStoredState(benchmark::State& state) {
    const StoredLargeState stored(libraryShape(state.range(0)));
    KeyValueStore kv(stored.folder / "store.sqlite3");
    for (auto _ : state) {
        StoredState read = readStoredState(kv, kAppStateKey);
        benchmark::DoNotOptimize(read.state->projects.size());
    }
    state.counters["state_MB"] = static_cast<double>(stored.bytes) / kMegabyte;
}
BENCHMARK(BM_ReadStoredState)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// Its two parts: the stored bytes copied out of the key-value store, and the text decoded.
void BM_CopyStoredBytes(benchmark::State& state) {
    const StoredLargeState stored(libraryShape(state.range(0)));
    KeyValueStore kv(stored.folder / "store.sqlite3");
    for (auto _ : state) {
        std::string text;
        text.reserve(stored.bytes);
        kv.readValueInPieces(kAppStateKey, [&text](std::string_view piece) { text += piece; });
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_CopyStoredBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DecodeStoredText(benchmark::State& state) {
    const StoredLargeState stored(libraryShape(state.range(0)));
    for (auto _ : state) {
        std::optional<AppState> read = decodeAppStateText(stored.text);
        benchmark::DoNotOptimize(read->projects.size());
    }
}
BENCHMARK(BM_DecodeStoredText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first main-thread items after a start with the 177 MB library, each on a store just
// started (its sizes as the start left them): a change of a project (what a drag step, a rename
// or a release hands the store), a G-code import, and what "Open the kept file" does on the
// main thread (the room left, then the kept project placed).
enum class FirstItem { Change, Import, KeptFile };

void firstItemAfterStart(benchmark::State& state, FirstItem item) {
    const StoredLargeState stored(libraryShape(1));
    Project kept = test::largeState({.projects = 1, .polylines = 20, .points = 40}).projects[0];
    kept.id = "proj_kept";
    for (auto _ : state) {
        state.PauseTiming();
        {
            VirtualExecutor executor;
            TemplateDesignLibrary designs;
            KeyValueStore kv(stored.folder / "store.sqlite3");
            AppStoreServices services;
            services.designs = &designs;
            services.makeJobRunner = [](AppStore&) {
                return std::make_unique<UnavailableJobRunner>();
            };
            services.dataDir = stored.folder;
            AppStore store(executor, kv, services);
            Project changed = *store.projects()[7];
            changed.name = "renamed";
            state.ResumeTiming();
            switch (item) {
                case FirstItem::Change:
                    benchmark::DoNotOptimize(store.updateProject(std::move(changed)));
                    break;
                case FirstItem::Import:
                    benchmark::DoNotOptimize(
                        store.importGcode("G0 X0 Y0\nG1 X10 Y10 F600\n", "a.nc"));
                    break;
                case FirstItem::KeptFile: {
                    benchmark::DoNotOptimize(store.stateRoomBytes());
                    benchmark::DoNotOptimize(store.editProjects([&kept](ProjectList& list) {
                        list.insert(list.begin(), std::make_shared<const Project>(kept));
                    }));
                    break;
                }
            }
            state.PauseTiming();
        }
        {
            // Nothing of this run is kept: the next start reads the library as it was.
            KeyValueStore kv(stored.folder / "store.sqlite3");
            kv.setBytes(kAppStateKey, KvBytes(stored.text.begin(), stored.text.end()));
        }
        state.ResumeTiming();
    }
}

void BM_FirstChangeAfterStart(benchmark::State& state) {
    firstItemAfterStart(state, FirstItem::Change);
}
BENCHMARK(BM_FirstChangeAfterStart)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_FirstImportAfterStart(benchmark::State& state) {
    firstItemAfterStart(state, FirstItem::Import);
}
BENCHMARK(BM_FirstImportAfterStart)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_KeptFileOpenAfterStart(benchmark::State& state) {
    firstItemAfterStart(state, FirstItem::KeptFile);
}
BENCHMARK(BM_KeptFileOpenAfterStart)->Unit(benchmark::kMillisecond)->Iterations(2);

// The first change of the 177 MB library installed whole by a replace, given the sizes its
// reader measured, before any pass on a worker has measured it: what a drag step, a rename or a
// release hands the store then (target: under 16 ms). `measured_here`: the projects the change
// measured on the main thread.
void BM_FirstChangeAfterReplace(benchmark::State& state) {
    const AppState library = test::largeState(libraryShape(1));
    std::vector<std::uint64_t> bytes;
    for (const Project& p : library.projects) {
        bytes.push_back(StateSizes::measure(p));
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "pelkor-bench-XXXXXX").string();
    const std::filesystem::path folder = mkdtemp(pattern.data());
    for (auto _ : state) {
        state.PauseTiming();
        {
            VirtualExecutor executor;
            TemplateDesignLibrary designs;
            KeyValueStore kv(folder / "store.sqlite3");
            AppStoreServices services;
            services.designs = &designs;
            services.makeJobRunner = [](AppStore&) {
                return std::make_unique<UnavailableJobRunner>();
            };
            services.dataDir = folder;
            AppStore store(executor, kv, services);
            store.replaceState(library, bytes);
            Project changed = *store.projects()[7];
            changed.name = "renamed";
            const std::uint64_t measured = store.projectsMeasuredHere();
            state.ResumeTiming();
            benchmark::DoNotOptimize(store.updateProject(std::move(changed)));
            state.PauseTiming();
            state.counters["measured_here"] =
                static_cast<double>(store.projectsMeasuredHere() - measured);
        }
        state.ResumeTiming();
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_FirstChangeAfterReplace)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
