// kept_read_bench.cpp - A kept state of about 150 MB read three ways: by the start, by File › Open
// (the kept file's opening) and by Home › Import; each way's time and peak memory.
//
// Each way runs in a child process of its own, so that neither the allocator's free lists nor the
// pages another way touched count for it. Its peak is the kernel's resident high mark
// (/proc/self/status VmHWM, reset through /proc/self/clear_refs) above the resident set when it
// begins: the decoded records, the texts and copies, and the pages of a mapped file alike.
//
// The read of the opening ends when what it read is in the library, that of the import when it
// asks whether to replace the library (the store tells both, before anything is saved); each way
// is also measured whole, until the library is saved (and, for the opening, the file written
// again without what came back). An opening into a full library places nothing: it is measured
// whole. Beside each way's peak and time over the start's, the resident set when it has ended
// over the one the start leaves with the same library. The import asks to replace the library
// and is told yes: its way is the Replace's.
//
// The alerts the opening and the import show are printed by the file flows' test mode; each
// child prints them to standard error, so that standard output holds only the results.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/large_state.h"
#include "app/services/template_design_library.h"
#include "app/services/unavailable_services.h"
#include "app/store/app_store.h"
#include "app/store/stored_state.h"
#include "desktop/model/bars/mac_arrange.h"
#include "desktop/model/files/mac_file.h"
#include "desktop/model/shell/launch_arguments.h"
#include "desktop/model/workspace/mac_ws.h"
#include "model/text/json_record.h"
#include "platform/files.h"
#include "platform/key_value_store.h"
#include "platform/signal.h"
#include "platform/virtual_executor.h"
#include "resident_memory.h"

namespace {

using namespace pelkor;
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;
namespace fs = std::filesystem;

using bench::kMegabyte;
using bench::resetPeakResident;
using bench::statusBytes;

// The state: 200 projects of 660 polylines of 40 points, about 150 MB of JSON, as a library near
// its limits holds them.
const test::LargeStateShape kShape{.projects = 200, .polylines = 660, .points = 40};

// The name the kept state has in the data folder: a state an end could not save.
constexpr const char* kKeptName = "state-unsaved-1700000000000.json";

// The stored state and the kept file, written once; each way gets a fresh copy of the folder.
struct KeptState {
    KeptState() {
        std::string pattern = (fs::temp_directory_path() / "pelkor-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        AppState state = test::largeState(kShape);
        state.onboardingDone = true;
        state.settings.language = "en";
        const std::string text = *encodeJsonText(state);
        bytes = text.size();
        writeFileAtomically(folder / kKeptName, text);
        KeyValueStore kv(folder / "start.sqlite3");
        kv.setBytes(kAppStateKey, KvBytes(text.begin(), text.end()));
        // The libraries the file opens into: one without projects, and one full of small ones.
        AppState library;
        library.onboardingDone = true;
        library.settings.language = "en";
        library.projects.clear();
        storeLibrary(library, "empty.sqlite3");
        library.projects =
            test::largeState({.projects = 200, .polylines = 1, .points = 4}).projects;
        for (Project& p : library.projects) {
            p.id = "full_" + p.id;
        }
        storeLibrary(library, "full.sqlite3");
    }
    ~KeptState() { fs::remove_all(folder); }

    void storeLibrary(const AppState& library, const char* name) const {
        KeyValueStore kv(folder / name);
        const std::string text = *encodeJsonText(library);
        kv.setBytes(kAppStateKey, KvBytes(text.begin(), text.end()));
    }
    // A folder of its own for one way: the data folder with the store `store` and, but for the
    // start, the kept state.
    fs::path freshFolder(const char* store, bool start) const {
        std::string pattern = (fs::temp_directory_path() / "pelkor-bench-XXXXXX").string();
        const fs::path data = mkdtemp(pattern.data());
        fs::copy_file(folder / store, data / "store.sqlite3");
        if (!start) {
            fs::copy_file(folder / kKeptName, data / kKeptName);
        }
        return data;
    }

    fs::path folder;
    std::size_t bytes = 0;
};

// What a way measured in its child: until its read ended, and whole.
struct Measured {
    double readSeconds = 0;
    double readPeakBytes = 0;
    double seconds = 0;
    double peakBytes = 0;
    double residentAfter = 0;  // the resident set once the way has ended
    bool done = false;
};

// The program's desktop over the store in `folder`, on virtual time that follows real time
// (the debounced save waits on it).
struct Desktop {
    explicit Desktop(const fs::path& folder) : kv(folder / "store.sqlite3") {
        AppStoreServices services;
        services.designs = &designs;
        services.makeJobRunner = [](AppStore&) { return std::make_unique<UnavailableJobRunner>(); };
        services.dataDir = folder;
        store = std::make_unique<AppStore>(executor, kv, services);
        arrange = std::make_unique<MacArrange>(kv);
        ws = std::make_unique<MacWS>(kv, LaunchArguments(), *arrange);
        ws->setStore(store.get());
        file = std::make_unique<MacFile>(executor, kv, folder / "imports");
        file->setWorkspace(ws.get());
        file->setTestMode(true);
        runUntil([this] { return !store->savePending(); });
    }

    bool runUntil(const std::function<bool()>& done) {
        const auto end = SteadyClock::now() + 20min;
        while (SteadyClock::now() < end) {
            if (executor.runUntil(done, 20ms)) {
                return true;
            }
            executor.advance(20ms);
        }
        return false;
    }

    VirtualExecutor executor;
    TemplateDesignLibrary designs;
    KeyValueStore kv;
    std::unique_ptr<AppStore> store;
    std::unique_ptr<MacArrange> arrange;
    std::unique_ptr<MacWS> ws;
    std::unique_ptr<MacFile> file;
};

// The start; File › Open into a library that takes every project, and into one that is full
// (the file keeps them all, and its alert must still say whether it imports whole); Home › Import.
enum class Way { Start, Open, OpenIntoFull, Import };

// Runs `way` over `folder` in this process, `set up` before the measure begins.
Measured runWay(Way way, const fs::path& folder) {
    Measured out;
    std::optional<Desktop> desktop;
    if (way != Way::Start) {
        desktop.emplace(folder);
    }
    malloc_trim(0);
    if (!resetPeakResident()) {
        return out;
    }
    const double before = statusBytes("VmRSS");
    const auto start = SteadyClock::now();
    const auto readEnds = [&] {
        if (out.readSeconds == 0) {
            out.readSeconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
            out.readPeakBytes = statusBytes("VmHWM") - before;
        }
    };
    Connection read;
    // Into a full library nothing is placed: its read is the whole of it, as the start's.
    if (way == Way::Open || way == Way::Import) {
        AppStore& store = *desktop->store;
        read = store.changed().connect([&](StoreChange) {
            if (store.backupToReplace() ||
                store.projects().size() == static_cast<std::size_t>(kShape.projects)) {
                readEnds();
            }
        });
    }
    switch (way) {
        case Way::Start: {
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
            out.done = store.projects().size() == static_cast<std::size_t>(kShape.projects);
            out.residentAfter = statusBytes("VmRSS");
            break;
        }
        case Way::Open:
        case Way::OpenIntoFull:
            desktop->file->openFile(folder / kKeptName, true);
            out.done = desktop->runUntil([&] {
                return !desktop->file->busy() && !desktop->store->savePending();
            }) && desktop->store->projects().size() == static_cast<std::size_t>(kShape.projects);
            break;
        case Way::Import: {
            AppStore& store = *desktop->store;
            store.importPickedFile(folder / kKeptName, false);
            out.done = desktop->runUntil([&] { return store.backupToReplace().has_value(); });
            store.answerBackupToReplace(true);
            out.done = out.done && desktop->runUntil([&] {
                return store.projects().size() == static_cast<std::size_t>(kShape.projects) &&
                       !store.savePending();
            });
            break;
        }
    }
    out.seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    out.peakBytes = statusBytes("VmHWM") - before;
    if (way != Way::Start) {
        out.residentAfter = statusBytes("VmRSS");
    }
    readEnds();  // where the read is the whole of it
    return out;
}

// Runs `way` in a child process and gives what it measured.
Measured inChild(Way way, const fs::path& folder) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        dup2(STDERR_FILENO, STDOUT_FILENO);  // the alerts: standard output is the results'

        const Measured measured = runWay(way, folder);
        const ssize_t written = write(pipeEnds[1], &measured, sizeof measured);
        _exit(written == static_cast<ssize_t>(sizeof measured) ? 0 : 1);
    }
    close(pipeEnds[1]);
    Measured measured;
    const ssize_t got = read(pipeEnds[0], &measured, sizeof measured);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (got != static_cast<ssize_t>(sizeof measured) || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return {};
    }
    return measured;
}

// The three ways one after the other, each on a fresh copy: seconds and peak memory of each,
// and the opening's and the import's peak over the start's.
void BM_ReadKeptState(benchmark::State& state) {
    static const KeptState kept;
    const struct {
        Way way;
        const char* name;
        const char* store;
    } ways[] = {{Way::Start, "start", "start.sqlite3"},
                {Way::Open, "open", "empty.sqlite3"},
                {Way::OpenIntoFull, "open_full", "full.sqlite3"},
                {Way::Import, "import", "empty.sqlite3"}};
    for (auto _ : state) {
        double total = 0;
        double startPeak = 0;
        double startSeconds = 0;
        double startResident = 0;
        for (const auto& [way, name, store] : ways) {
            const fs::path folder = kept.freshFolder(store, way == Way::Start);
            const Measured measured = inChild(way, folder);
            fs::remove_all(folder);
            if (!measured.done) {
                state.SkipWithError((std::string(name) + " did not read the state").c_str());
                return;
            }
            total += measured.seconds;
            const std::string prefix = name;
            if (way == Way::Start) {
                startPeak = measured.peakBytes;
                startSeconds = measured.seconds;
                startResident = measured.residentAfter;
                state.counters["start_s"] = measured.seconds;
                state.counters["start_rss_after_MB"] = measured.residentAfter / kMegabyte;
                state.counters["start_peak_MB"] = measured.peakBytes / kMegabyte;
                continue;
            }
            state.counters[prefix + "_read_s"] = measured.readSeconds;
            state.counters[prefix + "_read_peak_MB"] = measured.readPeakBytes / kMegabyte;
            state.counters[prefix + "_read_x_start"] = measured.readPeakBytes / startPeak;
            state.counters[prefix + "_whole_s"] = measured.seconds;
            state.counters[prefix + "_whole_peak_MB"] = measured.peakBytes / kMegabyte;
            state.counters[prefix + "_whole_x_start"] = measured.peakBytes / startPeak;
            state.counters[prefix + "_whole_s_x_start"] = measured.seconds / startSeconds;
            state.counters[prefix + "_rss_after_x_start"] = measured.residentAfter / startResident;
        }
        state.SetIterationTime(total);
    }
    state.counters["state_MB"] = static_cast<double>(kept.bytes) / kMegabyte;
}
BENCHMARK(BM_ReadKeptState)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
