// menu_bench.cpp - Refreshing every menu row's enabled and ticked state after a change.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/files/picture.h"
#include "bench_workspace.h"
#include "desktop/model/files/mac_file.h"
#include "desktop/model/job/job_panel.h"
#include "desktop/model/job/mac_optimize.h"
#include "desktop/model/machine/mac_jog.h"
#include "desktop/model/machine/mac_move.h"
#include "desktop/model/menus/mac_commands.h"
#include "desktop/model/menus/mac_menu.h"
#include "desktop/model/tools/mac_tools.h"
#include "gcode/emit/precision_live.h"
#include "large_project.h"
#include "platform/files.h"

namespace {

using namespace pelkor;

// 2,000 elements, 500 selected; after a change of the selection every row's rules run again
// (titles stay: they follow only the language).
void BM_MenuStatesRefresh(benchmark::State& state) {
    bench::BenchWorkspace w(bench::largeProject(2000));
    MacMenu menu(*w.kv, *w.ws, 1440);
    MacFile file(w.executor, *w.kv, w.folder / "imports");
    MacTools tools(*w.ws, *w.arrange);
    MacCommands commands(MenuParts{*w.store, *w.ws, menu, file, *w.arrange, &tools});
    IdSet sel;
    for (int e = 0; e < 500; ++e) {
        sel.insert("el_" + std::to_string(e * 4));
    }
    w.ws->setSel(sel);
    for (auto _ : state) {
        benchmark::DoNotOptimize(commands.refresh(false));
    }
    state.counters["rows"] = static_cast<double>(commands.entries().size());
}
BENCHMARK(BM_MenuStatesRefresh)->Unit(benchmark::kMicrosecond);

// A 100 × 100 mm photo (a 1000 × 1000 pixel JPEG) as the workspace's only element.
void placePhoto(bench::BenchWorkspace& w) {
    Picture photo{1000, 1000, std::vector<std::uint8_t>(1000 * 1000 * 4)};
    for (int y = 0; y < 1000; ++y) {
        for (int x = 0; x < 1000; ++x) {
            std::uint8_t* p = &photo.pixels[(static_cast<std::size_t>(y) * 1000 + x) * 4];
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>((x * 7 + y * 3) % 256);
            p[3] = 255;
        }
    }
    const std::filesystem::path file = w.store->importsFolder() / "photo.jpg";
    std::filesystem::create_directories(file.parent_path());
    writeFileAtomically(file, *encodeJpeg(photo, 90));
    w.store->editProject(w.store->projects()[0]->id, [&](Project& p) {
        DesignElement image;
        image.id = "photo";
        image.type = "image";
        image.src = file.string();
        image.x = 10;
        image.y = 10;
        image.w = 100;
        image.h = 100;
        p.elements = {image};
    });
}

using Clock = std::chrono::steady_clock;

// Runs the executor's ready work until `done` holds (60 s at most), idling between turns as an
// event loop would: the longest of the turns that ran something.
Clock::duration longestTurnUntil(VirtualExecutor& executor, const std::function<bool()>& done) {
    Clock::duration longest{};
    const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(60);
    while (!done() && Clock::now() < giveUp) {
        const Clock::time_point start = Clock::now();
        if (executor.runReady() > 0) {
            longest = std::max(longest, Clock::now() - start);
            continue;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return longest;
}

// File › Save GCode… for a 100 × 100 mm photo (a 1000 × 1000 pixel JPEG): the main thread's
// longest turn from the menu row until the program is handed to the exporter. Decoding and
// rasterising the photo run on the job panel's worker; the executor's turns that ran something
// are timed one by one (target: every turn under 50 ms). "program_ms" is the whole wait, the
// time the window used to stand still.
void BM_MenuSaveGcodePhotoLongestTurn(benchmark::State& state) {
    bench::BenchWorkspace w(Project{});
    placePhoto(w);
    MacMenu menu(*w.kv, *w.ws, 1440);
    MacFile document(w.executor, *w.kv, w.folder / "imports");
    MacMove move(*w.kv, *w.ws);
    MacJog jog(*w.ws, move);
    MacOptimize optimize(*w.kv);
    PrecisionLive precision(*w.kv);
    JobPanel panel(*w.ws, move, jog, optimize, precision);
    MenuParts parts{*w.store, *w.ws, menu, document, *w.arrange};
    parts.jobPanel = &panel;
    MacCommands commands(parts);
    Clock::duration longest{};
    Clock::duration wait{};
    for (auto _ : state) {
        const Clock::time_point begin = Clock::now();
        commands.trigger("file.saveGcode");
        Clock::duration turn = Clock::now() - begin;
        turn = std::max(turn, longestTurnUntil(w.executor, [&panel] { return !panel.saving(); }));
        wait = Clock::now() - begin;
        if (!menu.showExport() || !menu.exportDoc() || menu.exportDoc()->data.empty()) {
            state.SkipWithError("no program was made");
            break;
        }
        menu.closeExport();
        longest = std::max(longest, turn);
        state.SetIterationTime(std::chrono::duration<double>(turn).count());
    }
    state.counters["longest_turn_ms"] = std::chrono::duration<double, std::milli>(longest).count();
    state.counters["program_ms"] = std::chrono::duration<double, std::milli>(wait).count();
}
BENCHMARK(BM_MenuSaveGcodePhotoLongestTurn)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// The job panel's own Save GCode of the same photo: the press, the program made on the worker,
// then the file the dialog chose written; the main thread's longest turn from the press until
// the outcome is told (target: under 16 ms). "file_mb" is the size of the program written.
void BM_PanelSaveGcodePhotoLongestTurn(benchmark::State& state) {
    bench::BenchWorkspace w(Project{});
    placePhoto(w);
    MacMove move(*w.kv, *w.ws);
    MacJog jog(*w.ws, move);
    MacOptimize optimize(*w.kv);
    PrecisionLive precision(*w.kv);
    JobPanel panel(*w.ws, move, jog, optimize, precision);
    const std::filesystem::path out = w.folder / "photo.gcode";
    Clock::duration longest{};
    double megabytes = 0;
    for (auto _ : state) {
        Clock::time_point begin = Clock::now();
        panel.saveGcode();
        Clock::duration turn = Clock::now() - begin;
        turn = std::max(turn, longestTurnUntil(w.executor, [&panel] { return !panel.saving(); }));
        begin = Clock::now();
        std::optional<GcodeDoc> doc = panel.takeExport();
        if (!doc || doc->text.empty()) {
            state.SkipWithError("no program was made");
            break;
        }
        megabytes = static_cast<double>(doc->text.size()) / 1e6;
        auto held = std::make_shared<const GcodeDoc>(std::move(*doc));
        panel.writeExport(held, out);
        turn = std::max(turn, Clock::now() - begin);
        turn = std::max(turn, longestTurnUntil(w.executor, [&panel] { return !panel.writing(); }));
        if (w.store->flash() != std::optional<std::string>("G-code saved")) {
            state.SkipWithError("the program was not written");
            break;
        }
        longest = std::max(longest, turn);
        state.SetIterationTime(std::chrono::duration<double>(turn).count());
    }
    state.counters["longest_turn_ms"] = std::chrono::duration<double, std::milli>(longest).count();
    state.counters["file_mb"] = megabytes;
}
BENCHMARK(BM_PanelSaveGcodePhotoLongestTurn)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
