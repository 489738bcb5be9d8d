// dock_bench.cpp - The right-hand dock: the layers panel's model over a large design, a
// console refresh of a full log, and the simulation tab's key, build and playback frame,
// offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <string>
#include <vector>

#include "bench_workspace.h"
#include "desktop/dock/console_panel_view.h"
#include "desktop/dock/sim_playback_view.h"
#include "desktop/model/dock/cuts_panel.h"
#include "desktop/model/dock/sim_playback.h"
#include "desktop/model/job/mac_optimize.h"
#include "gcode/emit/precision_live.h"
#include "large_project.h"
#include "phone/device/job_path_preview.h"

namespace {

using namespace pelkor;

// 10,000 elements spread over 32 layer records, a few on a number without one.
Project layeredProject() {
    Project project = bench::largeProject(10'000);
    std::vector<LayerParams> layers;
    for (std::int64_t i = 0; i < 32; ++i) {
        LayerParams l;
        l.index = i;
        l.mode = i % 3 == 0 ? "fill" : "line";
        l.speed = 1000 + i;
        l.power = 50;
        l.passes = 1;
        l.interval = 0.1;
        l.output = i < 30;
        l.show = true;
        layers.push_back(l);
    }
    project.layers = layers;
    for (std::size_t e = 0; e < project.elements.size(); ++e) {
        project.elements[e].layer = e % 97 == 0 ? 40 : static_cast<std::int64_t>(e % 32);
    }
    return project;
}

// Everything the layers panel shows: rows, counts, the picked record and the defaults.
void BM_LayersPanelView(benchmark::State& state) {
    bench::BenchWorkspace w(layeredProject());
    w.ws->setSelLayer(7);
    for (auto _ : state) {
        CutsPanelView view = cutsPanelView(*w.ws);
        benchmark::DoNotOptimize(view);
    }
}
BENCHMARK(BM_LayersPanelView)->Unit(benchmark::kMillisecond);

// A new line in a full log of 200: the store's notification redraws the console panel.
void BM_ConsoleRefresh200(benchmark::State& state) {
    bench::BenchWorkspace w(bench::largeProject(10));
    MacConsolePanel panel(*w.store, *w.ws, 1.0);
    panel.resize(420, 600);
    std::vector<std::string> log;
    for (int i = 200; i > 0; --i) {
        log.push_back("< ok [" + std::to_string(i) + "] <Idle|MPos:12.000,34.000,0.000|FS:0,0>");
    }
    int next = 201;
    for (auto _ : state) {
        log.insert(log.begin(), "> G1 X" + std::to_string(next++));
        log.pop_back();
        w.store->edit([&](AppState& s) { s.consoleLog = log; });
    }
    benchmark::DoNotOptimize(panel.rows().size());
}
BENCHMARK(BM_ConsoleRefresh200)->Unit(benchmark::kMillisecond);

// The simulation key over 5,000 elements: the simulation tab computes it on every redraw.
void BM_SimulationKey5000(benchmark::State& state) {
    bench::BenchWorkspace w(bench::largeProject(5'000));
    MacOptimize optimize(*w.kv);
    PrecisionLive precision(*w.kv);
    for (auto _ : state) {
        benchmark::DoNotOptimize(simulationKey(*w.ws, optimize, precision));
    }
}
BENCHMARK(BM_SimulationKey5000)->Unit(benchmark::kMillisecond);

// A 200,000-line program from parse to timeline: parse, merge (twice), pack and time it.
void BM_SimulationBuild200k(benchmark::State& state) {
    std::vector<std::string> lines = {"G21", "G90", "M4 S0", "G0 X0 Y0"};
    for (int i = 1; i <= 200'000; ++i) {
        const int row = i / 400;
        const int col = i % 400;
        lines.push_back("G1 X" + std::to_string((row % 2 == 0 ? col : 400 - col) * 0.5) + " Y" +
                        std::to_string(row * 0.2) + " S" + std::to_string(200 + i % 600) +
                        " F3000");
    }
    const SimMotionLimits limits;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> copy = lines;
        state.ResumeTiming();
        SimProgram program = simulateProgram(std::move(copy), limits);
        benchmark::DoNotOptimize(program.packed->totalLen);
    }
}
BENCHMARK(BM_SimulationBuild200k)->Unit(benchmark::kMillisecond);

// One playback frame: the clock moves (argument 0: nothing painted), then the whole design
// preview (1) or only its tool-path view (2) is painted.
void BM_SimPlaybackFrame(benchmark::State& state) {
    bench::BenchWorkspace w(bench::largeProject(300));
    MacOptimize optimize(*w.kv);
    PrecisionLive precision(*w.kv);
    MacSimPlayback view(*w.store, *w.ws, optimize, precision, 1.0);
    view.resize(360, 860);
    w.executor.advance(kSimDebounce);
    w.executor.runUntil([&] { return view.model().built().gen > 0 && !view.model().building(); });
    w.executor.runUntil([&] { return view.preview()->packer().ready(); });
    QApplication::processEvents();
    QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
    const double total = std::max(1.0, view.model().total());
    double t = 0;
    for (auto _ : state) {
        t = t + total / 500 > total ? 0 : t + total / 500;
        view.model().scrubTo(t);
        if (state.range(0) == 1) {
            QPainter painter(&frame);
            view.render(&painter);
        } else if (state.range(0) == 2) {
            QPainter painter(&frame);
            view.preview()->render(&painter);
        }
    }
    benchmark::DoNotOptimize(frame.constBits());
}
BENCHMARK(BM_SimPlaybackFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
