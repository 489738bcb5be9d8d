// main_window_bench.h - The application's main window over a design, offscreen, for the
// benchmarks that time what one event (a pointer step, a status report) costs the main thread.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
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
#include "painted_area.h"
#include "shape_project.h"
#include "star_project.h"

namespace pelkor::bench {

// The design as the library's one project, open, past onboarding in English.
inline AppState designState(Project project, std::string name) {
    AppState state;
    state.onboardingDone = true;
    state.settings.language = "en";
    project.id = "proj_bench";
    project.name = std::move(name);
    state.activeProjectId = project.id;
    state.projects.push_back(std::move(project));
    return state;
}

// The design of `shapes` stars.
inline AppState starState(int shapes) {
    return designState(starProject(shapes), "Stars");
}

// The window on the workspace over `state`'s active project, with the live device session (no
// machine) as the program has it. `interval` is how far the executor's clock moves on between
// two events.
struct MainWindowBench : BenchStore {
    MainWindowBench(AppState state, std::chrono::milliseconds interval)
        : BenchStore(std::move(state), 0,
                     [](AppStore& s) {
                         return std::make_unique<LiveDeviceSession>(s, DeviceLinkOptions{});
                     }),
          interval(interval) {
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
    ~MainWindowBench() {
        app.reset();
        settle();
    }
    MainWindowBench(const MainWindowBench&) = delete;
    MainWindowBench& operator=(const MainWindowBench&) = delete;

    // What the main thread does until the next event: Qt's events (the repaints) and the
    // executor's work, its clock one interval on.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            executor.runReady();
        }
        executor.advance(interval);
        QApplication::processEvents();
    }
    // The share of the canvas painted per iteration of `state`.
    double paintedShare(const benchmark::State& state) const {
        const double area =
            canvas != nullptr ? static_cast<double>(canvas->width()) * canvas->height() : 1;
        return painted.area / (area * static_cast<double>(state.iterations()));
    }

    std::chrono::milliseconds interval;
    std::unique_ptr<PELKORApp> app;
    MainWindow* main = nullptr;
    MacCanvas* canvas = nullptr;
    PaintedArea painted;
};

}  // namespace pelkor::bench
