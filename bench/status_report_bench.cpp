// status_report_bench.cpp - Machine status reports reaching the workspace window, offscreen: a
// 2,000-shape design with the machine connected, reports with the head at rest and moving; the
// same with File › Project Library open over a library of 200 projects.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QListWidget>
#include <QScrollBar>
#include <chrono>
#include <string>

#include "desktop/files/mac_open_sheet_view.h"
#include "device/live_device_session.h"
#include "main_window_bench.h"
#include "model/text/number_text.h"

namespace {

using namespace pelkor;
using namespace std::chrono_literals;

constexpr int kShapes = 2000;
constexpr int kLibrary = 200;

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
    explicit ConnectedWindow(AppState state = connectedState())
        : MainWindowBench(std::move(state), 1000ms) {}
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

namespace {

// The calling thread's CPU time.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The 2,000 stars and 199 smaller projects, a job under way on the stars.
AppState libraryState() {
    AppState state = connectedState();
    for (int i = 1; i < kLibrary; ++i) {
        Project p;
        p.id = "proj_" + std::to_string(i);
        p.name = "Project " + std::to_string(i);
        p.updatedAt = 1000.0 + i;
        p.elements.resize(static_cast<std::size_t>(i % 9));
        state.projects.push_back(std::move(p));
    }
    JobState job;
    job.projectId = "proj_bench";
    job.total = 100000;
    state.job = job;
    return state;
}

// The window with File › Project Library open as the menu opens it, scrolled halfway down with
// a row chosen.
struct LibraryWindow : ConnectedWindow {
    LibraryWindow() : ConnectedWindow(libraryState()) {
        app->workspace().setShowOpen(true);
        settle();
        sheet = main->findChild<MacOpenSheetView*>();
        if (sheet != nullptr) {
            QScrollBar* bar = sheet->list()->verticalScrollBar();
            bar->setValue(bar->maximum() / 2);
            sheet->list()->setCurrentRow(kLibrary / 2);
            bar->setValue(bar->maximum() / 2);
            scrolled = bar->value();
        }
        settle();
    }
    bool keptScroll() const {
        return sheet != nullptr && sheet->list()->verticalScrollBar()->value() == scrolled &&
               sheet->list()->currentRow() == kLibrary / 2;
    }
    MacOpenSheetView* sheet = nullptr;
    int scrolled = 0;
};

// One second of a connected machine with the sheet open: a status report, and `steps` progress
// steps of the job. `mainThreadShare` is the main thread's CPU time over that second.
void librarySheet(benchmark::State& state, int steps) {
    LibraryWindow w;
    if (w.sheet == nullptr) {
        state.SkipWithError("File › Project Library did not open");
        return;
    }
    w.report(300, 200, "Idle");
    w.settle();
    std::int64_t sent = 0;
    const double start = threadSeconds();
    for (auto _ : state) {
        w.report(300, 200, "Run");
        for (int k = 0; k < steps; ++k) {
            w.store->editJobProgress(
                [&sent](std::optional<JobState>& job, std::optional<JobCheckpoint>&) {
                    sent += 25;
                    job->sent = sent;
                    job->progress = sent * 100 / job->total;
                });
            QApplication::processEvents();
        }
        w.settle();
    }
    const double seconds =
        static_cast<double>(state.iterations()) * std::chrono::duration<double>(w.interval).count();
    state.counters["mainThreadShare"] = (threadSeconds() - start) / seconds;
    state.counters["keptScroll"] = w.keptScroll() ? 1 : 0;
}

// A status report a second, nothing else.
void BM_LibrarySheetStatusReports(benchmark::State& state) {
    librarySheet(state, 0);
}
BENCHMARK(BM_LibrarySheetStatusReports)->Iterations(30)->Unit(benchmark::kMillisecond);

// A status report and four progress steps of the job a second.
void BM_LibrarySheetJobProgress(benchmark::State& state) {
    librarySheet(state, 4);
}
BENCHMARK(BM_LibrarySheetJobProgress)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
