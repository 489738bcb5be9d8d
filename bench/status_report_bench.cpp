// status_report_bench.cpp - Machine status reports reaching the workspace window, offscreen: a
// 2,000-shape design with the machine connected, reports with the head at rest and moving.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPaintEvent>
#include <chrono>
#include <memory>
#include <string>

#include "bench_store.h"
#include "desktop/canvas/mac_canvas_view.h"
#include "desktop/shell/mac_workspace_view.h"
#include "desktop/shell/main_window.h"
#include "desktop/shell/pelkor_app.h"
#include "desktop/shell/root_view.h"
#include "desktop/style/button_label_style.h"
#include "device/live_device_session.h"
#include "model/text/number_text.h"
#include "star_project.h"

namespace {

using namespace pelkor;
using namespace std::chrono_literals;

constexpr int kShapes = 2000;

AppState connectedState() {
    AppState state;
    state.onboardingDone = true;
    state.settings.language = "en";
    Project project = bench::starProject(kShapes);
    project.id = "proj_bench";
    project.name = "Stars";
    state.activeProjectId = project.id;
    state.projects.push_back(std::move(project));
    state.device.connected = true;
    state.device.connectionType = "simulator";
    state.device.state = "Idle";
    return state;
}

// Counts the area the canvas paints.
struct PaintedArea : QObject {
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) {
                area += static_cast<double>(r.width()) * r.height();
            }
        }
        return QObject::eventFilter(watched, event);
    }
    double area = 0;  // square points
};

// The application's main window on the workspace over the design, the machine connected; the
// reports go through the session's parser, as the heartbeat's replies do.
struct ConnectedWindow : bench::BenchStore {
    ConnectedWindow()
        : BenchStore(connectedState(), 0, [](AppStore& s) {
              return std::make_unique<LiveDeviceSession>(s, DeviceLinkOptions{});
          }) {
        installButtonLabelStyle();
        app = std::make_unique<PELKORApp>(*store);
        main = &app->showMainWindow();
        main->resize(1500, 1000);
        main->show();
        settle();
        auto* view = dynamic_cast<MacWorkspaceView*>(main->rootView()->content());
        canvas = view != nullptr ? view->canvas() : nullptr;
        if (canvas != nullptr) {
            canvas->installEventFilter(&painted);
        }
        settle();
    }
    ~ConnectedWindow() {
        app.reset();
        settle();
    }

    // What the main thread does until the next report: Qt's events (the repaints) and the
    // executor's work, with its clock one heartbeat on.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            executor.runReady();
        }
        executor.advance(1000ms);
        QApplication::processEvents();
    }
    void report(double x, double y, const std::string& state) {
        static_cast<LiveDeviceSession&>(store->device())
            .parseStatusReport("<" + state + "|MPos:" + formatFixed(x, 3) + "," +
                               formatFixed(y, 3) + ",0.000|FS:0,0>");
    }
    double canvasArea() const {
        return canvas != nullptr ? static_cast<double>(canvas->width()) * canvas->height() : 1;
    }

    std::unique_ptr<PELKORApp> app;
    MainWindow* main = nullptr;
    MacCanvas* canvas = nullptr;
    PaintedArea painted;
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
    state.counters["paintedShare"] =
        w.painted.area / (w.canvasArea() * static_cast<double>(state.iterations()));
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
