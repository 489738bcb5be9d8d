// open_bench.cpp - Opening large files into a large library: the longest piece of work the main
// thread runs from the press until the library is saved, for File › Open of a whole-state backup,
// of a kept file near the limit and of a project file, for File › Save, and for the Home
// importer's backup.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/files/project_file.h"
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
#include "timed_executor.h"

namespace {

using namespace pelkor;
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

constexpr double kMegabyte = 1 << 20;

// The library the program starts with, the desktop's workspace and its document controller over
// it, all in a temporary folder; every piece of main-thread work is timed.
struct OpenedLibrary {
    explicit OpenedLibrary(const std::string& storedText) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "pelkor-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        kv = std::make_unique<KeyValueStore>(folder / "store.sqlite3");
        kv->setBytes(kAppStateKey, KvBytes(storedText.begin(), storedText.end()));
        AppStoreServices services;
        services.designs = &designs;
        services.makeJobRunner = [](AppStore&) { return std::make_unique<UnavailableJobRunner>(); };
        services.dataDir = folder;
        store = std::make_unique<AppStore>(timed, *kv, services);
        arrange = std::make_unique<MacArrange>(*kv);
        ws = std::make_unique<MacWS>(*kv, LaunchArguments(), *arrange);
        ws->setStore(store.get());
        file = std::make_unique<MacFile>(timed, *kv, folder / "imports");
        file->setWorkspace(ws.get());
        file->setTestMode(true);
        // What the start left to do (the sizes' pass, a save) is not part of the measure.
        runUntil([this] { return !store->savePending() && store->sizeMeasuresPending() == 0; });
        timed.resetLongest();
    }
    ~OpenedLibrary() {
        file.reset();
        ws->setStore(nullptr);
        ws.reset();
        store.reset();
        executor.runReady();
        kv.reset();
        std::filesystem::remove_all(folder);
    }
    OpenedLibrary(const OpenedLibrary&) = delete;
    OpenedLibrary& operator=(const OpenedLibrary&) = delete;

    // Runs the main executor until `done`, virtual time following real time (the debounced
    // save waits on it); false after ten minutes.
    bool runUntil(const std::function<bool()>& done) {
        const auto end = SteadyClock::now() + 10min;
        while (SteadyClock::now() < end) {
            if (executor.runUntil(done, 20ms)) {
                return true;
            }
            executor.advance(20ms);
        }
        return false;
    }
    // Until the controller and the store have nothing under way.
    bool settle() {
        return runUntil([this] {
            return !file->busy() && !store->savePending() && store->sizeMeasuresPending() == 0;
        });
    }

    std::filesystem::path folder;
    VirtualExecutor executor;
    bench::TimedExecutor timed{executor};
    TemplateDesignLibrary designs;
    std::unique_ptr<KeyValueStore> kv;
    std::unique_ptr<AppStore> store;
    std::unique_ptr<MacArrange> arrange;
    std::unique_ptr<MacWS> ws;
    std::unique_ptr<MacFile> file;
};

// The 22.5 MB library of 200 projects, as stored text.
const std::string& libraryText() {
    static const std::string text = *encodeJsonText(
        test::largeState({.projects = 200, .polylines = 68, .points = 40, .pictureBytes = 37'500}));
    return text;
}

// A backup of a whole state just under the 8 MiB a backup may take: 40 projects of polylines,
// its settings and a category of its own.
const std::string& wholeBackupText() {
    static const std::string text = [] {
        AppState state = test::largeState({.projects = 40, .polylines = 180, .points = 40});
        state.settings.language = "en";
        ProjectCategory category;
        category.id = "cat_backup";
        category.name = "From the backup";
        state.categories.push_back(category);
        return *encodeJsonText(state);
    }();
    return text;
}

// A whole-state backup into the 22.5 MB library, by the route given: File › Open (0) or the
// Home importer (1). From the press to the question, then from Replace until the replaced
// state is saved.
void BM_OpenWholeBackupLongestItem(benchmark::State& state) {
    const bool homeImporter = state.range(0) != 0;
    const std::string& backup = wholeBackupText();
    if (backup.size() > 8'388'608) {
        state.SkipWithError("the backup is larger than a backup may be");
        return;
    }
    double longest = 0;
    double mostCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        OpenedLibrary library(libraryText());
        // Outside the data folder: a file there is one the program kept aside.
        const std::filesystem::path file = library.folder / "picked" / "backup.json";
        std::filesystem::create_directories(file.parent_path());
        writeFileAtomically(file, backup);
        state.ResumeTiming();
        library.timed.run([&] {
            if (homeImporter) {
                library.store->importPickedFile(file, false);
            } else {
                library.file->openFile(file, false);
            }
        });
        if (!library.runUntil([&] { return library.store->backupToReplace().has_value(); })) {
            state.SkipWithError("the question was never asked");
            break;
        }
        library.timed.run([&] { library.store->answerBackupToReplace(true); });
        const bool replaced = library.runUntil([&] {
            return library.store->projects().size() == 40 && !library.store->savePending();
        });
        if (!replaced || !library.settle()) {
            state.SkipWithError("the backup did not replace the library");
            break;
        }
        state.PauseTiming();
        longest = std::max(longest, library.timed.longestMs());
        mostCpu = std::max(mostCpu, library.timed.mostCpuMs());
        state.counters["measured_here"] =
            static_cast<double>(library.store->projectsMeasuredHere());
        state.ResumeTiming();
    }
    state.counters["backup_MB"] = static_cast<double>(backup.size()) / kMegabyte;
    state.counters["longest_item_ms"] = longest;
    state.counters["most_cpu_ms"] = mostCpu;
}
BENCHMARK(BM_OpenWholeBackupLongestItem)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// File › Open of a kept file of 100 projects, about 100 MB, into a library of 150 MB: what comes
// back brings the saved state near the 256 MB the start reads. From the press until the state
// is saved and the kept file gone.
void BM_OpenKeptFileNearLimitLongestItem(benchmark::State& state) {
    static const std::string stored =
        *encodeJsonText(test::largeState({.projects = 100, .polylines = 1300, .points = 40}));
    static const std::string kept = [] {
        AppState keptState = test::largeState({.projects = 100, .polylines = 900, .points = 40});
        for (Project& p : keptState.projects) {
            p.id = "kept_" + p.id;
            p.updatedAt -= 1e6;
        }
        std::string text = "{\"projects\":";
        text += *encodeJsonText(keptState.projects);
        return text + "}";
    }();
    double longest = 0;
    double mostCpu = 0;
    std::size_t library = 0;
    for (auto _ : state) {
        state.PauseTiming();
        OpenedLibrary opened(stored);
        const std::filesystem::path file = opened.folder / "projects-set-aside-1.json";
        writeFileAtomically(file, kept);
        state.ResumeTiming();
        opened.timed.run([&] { opened.file->openFile(file, true); });
        if (!opened.settle()) {
            state.SkipWithError("the kept file was not opened");
            break;
        }
        state.PauseTiming();
        library = opened.store->projects().size();
        if (library != 200 || std::filesystem::exists(file)) {
            state.SkipWithError("not every kept project came back");
            break;
        }
        longest = std::max(longest, opened.timed.longestMs());
        mostCpu = std::max(mostCpu, opened.timed.mostCpuMs());
        state.counters["measured_here"] = static_cast<double>(opened.store->projectsMeasuredHere());
        state.counters["saved_MB"] =
            static_cast<double>(opened.kv->valueSize(kAppStateKey).value_or(0)) / kMegabyte;
        state.ResumeTiming();
    }
    state.counters["library_MB"] = static_cast<double>(stored.size()) / kMegabyte;
    state.counters["kept_MB"] = static_cast<double>(kept.size()) / kMegabyte;
    state.counters["longest_item_ms"] = longest;
    state.counters["most_cpu_ms"] = mostCpu;
}
BENCHMARK(BM_OpenKeptFileNearLimitLongestItem)->Iterations(2)->Unit(benchmark::kMillisecond);

// File › Open of a project file into a 150 MB library (0), then File › Save of it once changed
// (1): each saves the library as well. From the press until the library is saved.
void BM_OpenOrSaveProjectFileLongestItem(benchmark::State& state) {
    const bool save = state.range(0) != 0;
    static const std::string stored =
        *encodeJsonText(test::largeState({.projects = 100, .polylines = 1300, .points = 40}));
    double longest = 0;
    double mostCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        OpenedLibrary opened(stored);
        Project project =
            test::largeState({.projects = 1, .polylines = 100, .points = 40}).projects.front();
        project.id = "proj_file";
        project.name = "Coaster";
        const std::filesystem::path file = opened.folder / "picked" / "Coaster.pelkor";
        std::filesystem::create_directories(file.parent_path());
        writeFileAtomically(file, PKProjectFile::encode(project, opened.folder / "imports"));
        if (save) {
            opened.file->openFile(file, true);
            if (!opened.settle() || opened.store->project("proj_file") == nullptr) {
                state.SkipWithError("the project file was not opened");
                break;
            }
            opened.ws->edit(true, [](Project& p) { p.name = "Coaster 2"; });
            if (!opened.settle()) {
                state.SkipWithError("the change was not saved");
                break;
            }
            opened.timed.resetLongest();
        }
        state.ResumeTiming();
        opened.timed.run([&] {
            if (save) {
                opened.file->save();
            } else {
                opened.file->openFile(file, true);
            }
        });
        if (!opened.settle()) {
            state.SkipWithError("the project file was not opened or saved");
            break;
        }
        state.PauseTiming();
        if (opened.store->project("proj_file") == nullptr) {
            state.SkipWithError("the project file was not opened");
            break;
        }
        longest = std::max(longest, opened.timed.longestMs());
        mostCpu = std::max(mostCpu, opened.timed.mostCpuMs());
        state.ResumeTiming();
    }
    state.counters["library_MB"] = static_cast<double>(stored.size()) / kMegabyte;
    state.counters["longest_item_ms"] = longest;
    state.counters["most_cpu_ms"] = mostCpu;
}
BENCHMARK(BM_OpenOrSaveProjectFileLongestItem)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
