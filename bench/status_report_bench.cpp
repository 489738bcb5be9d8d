// status_report_bench.cpp - Machine status reports reaching the workspace window, offscreen: a
// 2,000-shape design with the machine connected, reports with the head at rest and moving.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "device/live_device_session.h"
#include "main_window_bench.h"
#include "model/text/number_text.h"

namespace {

using namespace pelkor;
using namespace std::chrono_literals;

constexpr int kShapes = 2000;

AppState connectedState() {
    AppState state = bench::starState(kShapes);
    state.device.connected = true;
    state.device.connectionType = "simulator";
    state.device.state = "Idle";
    return state;
}

// The window with the machine connected; the reports go through the session's parser, as the
// heartbeat's replies do.
struct ConnectedWindow : bench::MainWindowBench {
    ConnectedWindow() : MainWindowBench(connectedState(), 1000ms) {}
    void report(double x, double y, const std::string& state) {
        static_cast<LiveDeviceSession&>(store->device())
            .parseStatusReport("<" + state + "|MPos:" + formatFixed(x, 3) + "," +
                               formatFixed(y, 3) + ",0.000|FS:0,0>");
    }
};

void reports(benchmark::State& state, bool moving) {
    ConnectedWindow w;
    if (w.canvas == nullptr) {
        state.SkipWithError("the main window shows no workspace");
        return;
    }
    w.report(300, 200, "Idle");
    w.settle();
    w.painted.area = 0;
    int i = 0;
    for (auto _ : state) {
        const double x = moving ? 100 + (i % 400) * 0.8 : 300;
        w.report(x, 200, moving ? "Run" : "Idle");
        w.settle();
        ++i;
    }
    state.counters["paintedShare"] = w.paintedShare(state);
}

// A report every second with the head where it was: nothing on screen changes.
void BM_StatusReportAtRest(benchmark::State& state) {
    reports(state, false);
}
BENCHMARK(BM_StatusReportAtRest)->Iterations(100)->Unit(benchmark::kMillisecond);

// The head 0.8 mm further on in each report, as in a job.
void BM_StatusReportMovingHead(benchmark::State& state) {
    reports(state, true);
}
BENCHMARK(BM_StatusReportMovingHead)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace
