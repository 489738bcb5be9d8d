// save_bench.cpp - The saves of a large library beside the start's read of it: the CPU each
// takes (every thread of the process), its peak memory, the main thread's longest item while
// edits come a second apart, and the resident memory they leave.
//
// Peaks are above the resident set and the heap before the start: the start's is its read, a
// save's is what the process held at most while it ran, the library included.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/counted_heap.h"
#include "app/services/job_runner.h"
#include "app/services/template_design_library.h"
#include "app/services/unavailable_services.h"
#include "app/store/app_store.h"
#include "platform/key_value_store.h"
#include "platform/virtual_executor.h"
#include "resident_memory.h"
#include "stored_library.h"
#include "timed_executor.h"

namespace {

using namespace pelkor;
using namespace std::chrono_literals;
using bench::kMegabyte;
using bench::statusBytes;
using SteadyClock = std::chrono::steady_clock;

// The CPU time of every thread of the process so far, in seconds.
double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The most the process holds from now on, above what it held at `base` (the resident set and
// the heap then).
class Peak {
  public:
    struct Base {
        double resident = statusBytes("VmRSS");
        double heap = static_cast<double>(test::liveHeapBytes());
    };
    explicit Peak(const Base& base) : base_(base), residentKnown_(bench::resetPeakResident()) {
        test::restartPeakHeap();
    }
    double resident() const { return residentKnown_ ? statusBytes("VmHWM") - base_.resident : 0; }
    double heap() const { return static_cast<double>(test::peakHeapBytes()) - base_.heap; }

  private:
    Base base_;
    bool residentKnown_;
};

// The program's store started on the stored library, its main executor timed; virtual time
// follows real time while it waits.
struct Started {
    explicit Started(const std::filesystem::path& folder) : kv(folder / "store.sqlite3") {
        AppStoreServices services;
        services.designs = &designs;
        services.makeJobRunner = [](AppStore&) { return std::make_unique<UnavailableJobRunner>(); };
        services.dataDir = folder;
        store = std::make_unique<AppStore>(timed, kv, services);
    }

    // Runs the main thread for `span` of real time, virtual time along with it.
    void runFor(std::chrono::milliseconds span) {
        const auto end = SteadyClock::now() + span;
        while (SteadyClock::now() < end) {
            executor.runUntil([] { return false; }, 10ms);
            executor.advance(10ms);
        }
    }
    // Runs the main thread until no save nor measure is under way.
    bool runUntilIdle() {
        const auto end = SteadyClock::now() + 10min;
        const auto idle = [this] {
            return !store->savePending() && store->sizeMeasuresPending() == 0;
        };
        while (SteadyClock::now() < end) {
            if (executor.runUntil(idle, 20ms)) {
                return true;
            }
            executor.advance(20ms);
        }
        return false;
    }
    // What a rename hands the store: one project changed.
    void edit(int n) {
        timed.run([this, n] {
            Project changed = *store->projects()[static_cast<std::size_t>(n) % 200];
            changed.name = "edit " + std::to_string(n);
            store->updateProject(std::move(changed));
        });
    }

    VirtualExecutor executor;
    bench::TimedExecutor timed{executor};
    TemplateDesignLibrary designs;
    KeyValueStore kv;
    std::unique_ptr<AppStore> store;
};

// The start's read of the 177 MB library, then its first save after an edit and three more,
// each after one edit.
void BM_SaveBesideStartRead(benchmark::State& state) {
    bench::StoredLargeState stored(bench::libraryShape(1));
    stored.dropText();
    for (auto _ : state) {
        malloc_trim(0);
        const Peak::Base base;
        const Peak startPeak(base);
        double cpu = processCpuSeconds();
        Started started(stored.folder);
        if (!started.runUntilIdle()) {
            state.SkipWithError("the start did not end");
            return;
        }
        const double readCpu = processCpuSeconds() - cpu;
        const double startResident = startPeak.resident();
        const double startHeap = startPeak.heap();
        started.timed.resetLongest();
        std::vector<double> saveCpu;
        double saveResident = 0;
        double saveHeap = 0;
        for (int n = 0; n < 4; ++n) {
            const Peak savePeak(base);
            cpu = processCpuSeconds();
            started.edit(n);
            if (!started.runUntilIdle()) {
                state.SkipWithError("a save did not end");
                return;
            }
            saveCpu.push_back(processCpuSeconds() - cpu);
            saveResident = std::max(saveResident, savePeak.resident());
            saveHeap = std::max(saveHeap, savePeak.heap());
        }
        const double laterCpu = (saveCpu[1] + saveCpu[2] + saveCpu[3]) / 3;
        state.counters["state_MB"] = static_cast<double>(stored.bytes) / kMegabyte;
        state.counters["read_cpu_s"] = readCpu;
        state.counters["first_save_cpu_s"] = saveCpu[0];
        state.counters["save_cpu_s"] = laterCpu;
        state.counters["first_save_cpu_x_read"] = saveCpu[0] / readCpu;
        state.counters["save_cpu_x_read"] = laterCpu / readCpu;
        state.counters["start_peak_rss_MB"] = startResident / kMegabyte;
        state.counters["start_peak_heap_MB"] = startHeap / kMegabyte;
        state.counters["save_peak_rss_MB"] = saveResident / kMegabyte;
        state.counters["save_peak_heap_MB"] = saveHeap / kMegabyte;
        state.counters["save_peak_rss_x_start"] = saveResident / startResident;
        state.counters["save_peak_heap_x_start"] = saveHeap / startHeap;
        state.counters["main_longest_ms"] = started.timed.longestMs();
    }
}
BENCHMARK(BM_SaveBesideStartRead)->Unit(benchmark::kSecond)->Iterations(1);

// Twenty edits a second apart on the started library, each saved after the debounce while the
// edits go on: the longest item of the main thread meanwhile, and the resident set once the
// saves have ended over the one the start left.
void BM_TwentyEditsASecondApart(benchmark::State& state) {
    bench::StoredLargeState stored(bench::libraryShape(1));
    stored.dropText();
    for (auto _ : state) {
        Started started(stored.folder);
        if (!started.runUntilIdle()) {
            state.SkipWithError("the start did not end");
            return;
        }
        const double startResident = statusBytes("VmRSS");
        started.timed.resetLongest();
        for (int n = 0; n < 20; ++n) {
            started.edit(n);
            started.runFor(1s);
        }
        if (!started.runUntilIdle()) {
            state.SkipWithError("a save did not end");
            return;
        }
        const double afterResident = statusBytes("VmRSS");
        started.runFor(10s);
        state.counters["main_longest_ms"] = started.timed.longestMs();
        state.counters["main_most_cpu_ms"] = started.timed.mostCpuMs();
        state.counters["start_rss_MB"] = startResident / kMegabyte;
        state.counters["after_rss_MB"] = afterResident / kMegabyte;
        state.counters["after_rss_x_start"] = afterResident / startResident;
        state.counters["later_rss_x_start"] = statusBytes("VmRSS") / startResident;
    }
}
BENCHMARK(BM_TwentyEditsASecondApart)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
