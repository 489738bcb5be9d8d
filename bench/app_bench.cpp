// app_bench.cpp - Saving a large application state: the main thread's share and the worker's.
#include <benchmark/benchmark.h>

#include <string>

#include "app/store/app_store.h"
#include "app/store/state_writer.h"
#include "app/store/stored_state.h"
#include "bench_store.h"

namespace {

using namespace pelkor;

constexpr int kProjects = 200;
constexpr int kElements = 500;

// 200 projects of 500 elements (a quarter texts, the rest polylines of 12 points), and the
// lists at their limits.
AppState largeState() {
    AppState state;
    for (int p = 0; p < kProjects; ++p) {
        Project project;
        project.name = "Project " + std::to_string(p);
        for (int e = 0; e < kElements; ++e) {
            DesignElement element;
            if (e % 4 == 0) {
                element.type = "text";
                element.text = "Serial " + std::to_string(e);
            } else {
                element.type = "polyline";
                std::vector<PointF> points;
                for (int i = 0; i < 12; ++i) {
                    PointF point;
                    point.x = i * 1.25 + e;
                    point.y = i * 0.75 - p;
                    points.push_back(point);
                }
                element.points = std::move(points);
            }
            project.elements.push_back(std::move(element));
        }
        state.projects.push_back(std::move(project));
    }
    for (int i = 0; i < 200; ++i) {
        state.consoleLog.push_back("> G1 X" + std::to_string(i) + " Y10 S500 F1200");
        AppMessage message;
        message.title = "Job finished";
        message.body = "Project " + std::to_string(i) + " took 12 min";
        state.messages.push_back(message);
    }
    for (int i = 0; i < 150; ++i) {
        JobHistoryItem item;
        item.projectName = "Project " + std::to_string(i);
        state.jobHistory.push_back(item);
    }
    return state;
}

// A store on a real key-value store in a temporary folder, holding the large state; the limit
// of the saved state is the store's own unless given.
struct LargeStore : bench::BenchStore {
    explicit LargeStore(std::uint64_t maxStateBytes = 0)
        : BenchStore(largeState(), maxStateBytes) {}
};

// The main thread's share of a debounced save: the snapshot.
void BM_SaveSnapshot(benchmark::State& state) {
    LargeStore large;
    for (auto _ : state) {
        StateSnapshot snapshot = large.store->snapshot();
        benchmark::DoNotOptimize(snapshot);
    }
}
BENCHMARK(BM_SaveSnapshot)->Unit(benchmark::kMicrosecond);

// A whole save request on the main thread: a project edited as a drag does (its size bounded
// against the state's limit), then persist(false), which cancels the pending save and starts a
// new one. With the argument 1 the state sits just under its limit, so that every edit is
// measured exactly.
void BM_EditAndPersist(benchmark::State& state) {
    const std::uint64_t whole = encodeSnapshot(LargeStore().store->snapshot())->size();
    LargeStore large(state.range(0) == 1 ? whole + 4096 : 0);
    Project edited = *large.store->projects()[0];
    for (auto _ : state) {
        edited.elements[1].x += 0.5;
        large.store->updateProject(edited);  // the caller's copy moves in
        state.PauseTiming();
        edited = *large.store->projects()[0];
        large.executor.runReady();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditAndPersist)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// What the snapshot would cost if it copied the projects.
void BM_CopyWholeState(benchmark::State& state) {
    LargeStore large;
    for (auto _ : state) {
        AppState copy = large.store->fullState();
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CopyWholeState)->Unit(benchmark::kMillisecond);

// The worker's share: encoding the snapshot and writing it to the key-value store.
void BM_SaveEncodeAndWrite(benchmark::State& state) {
    LargeStore large;
    StateWriter writer(*large.kv, "bench.state", kMaxStoredStateBytes);
    const StateSnapshot snapshot = large.store->snapshot();
    std::uint64_t generation = 0;
    std::size_t bytes = encodeSnapshot(snapshot)->size();
    for (auto _ : state) {
        writer.setNewest(++generation);
        SaveOutcome outcome = writer.save(snapshot, generation);
        benchmark::DoNotOptimize(outcome);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveEncodeAndWrite)->Unit(benchmark::kMillisecond);

}  // namespace
