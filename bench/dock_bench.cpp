// dock_bench.cpp - The right-hand dock: the layers panel's model over a large design and a
// console refresh of a full log, offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <string>
#include <vector>

#include "bench_workspace.h"
#include "desktop/dock/console_panel_view.h"
#include "desktop/model/cuts_panel.h"
#include "large_project.h"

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

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
