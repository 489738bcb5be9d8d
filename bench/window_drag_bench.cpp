// window_drag_bench.cpp - A move drag of a whole 2,000-shape design in the application's main
// window, offscreen: each pointer step with the events, paints and executor work it causes (the
// canvas, the property and status bars, the dock, the document's title), for a design of stars
// and for one of rectangles and ellipses, beside a pointer move over the stars with nothing
// selected, whose code the drag's mends leave alone.
#include <benchmark/benchmark.h>

#include <QMouseEvent>
#include <chrono>
#include <utility>

#include "desktop/model/workspace/mac_ws.h"
#include "main_window_bench.h"

namespace {

using namespace pelkor;
using namespace std::chrono_literals;

constexpr int kShapes = 2000;

// The window over a design; pointer events come about every 16 ms while the mouse moves.
struct DesignWindow : bench::MainWindowBench {
    explicit DesignWindow(AppState state) : MainWindowBench(std::move(state), 16ms) {}
    void send(QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, canvas->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
    }
    QPointF viewOf(Point model) const {
        const Point p = app->workspace().toView(model);
        return {p.x, p.y};
    }
};

// Steps of a move drag of every shape of the window's design, from the middle of its first shape
// at (6, 5), each with the frame and the bars it changes.
void dragAll(benchmark::State& state, DesignWindow& w) {
    if (w.canvas == nullptr) {
        state.SkipWithError("the main window shows no workspace");
        return;
    }
    w.app->workspace().selectAll();
    w.settle();
    const QPointF from = w.viewOf({6, 5});
    const DesignElement first = w.app->workspace().project()->elements.front();
    w.send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    w.settle();
    w.painted.area = 0;
    int i = 0;
    for (auto _ : state) {
        const double dx = 10 + (i % 40) * 2;
        w.send(QEvent::MouseMove, from + QPointF(dx, dx / 2), Qt::LeftButton);
        w.settle();
        ++i;
    }
    state.counters["paintedShare"] = w.paintedShare(state);
    if (w.app->workspace().project()->elements.front() == first) {
        state.SkipWithError("the drag moved nothing");
    }
    w.send(QEvent::MouseButtonRelease, from, Qt::NoButton);
    w.settle();
}

void BM_DragStepAllOf2000(benchmark::State& state) {
    DesignWindow w(bench::starState(kShapes));
    dragAll(state, w);
}
BENCHMARK(BM_DragStepAllOf2000)->Unit(benchmark::kMillisecond);

// The same over 1,000 rectangles and 1,000 ellipses, whose outlines are made from their boxes.
void BM_DragStepRectsAndEllipses(benchmark::State& state) {
    DesignWindow w(bench::designState(bench::rectsAndEllipsesProject(kShapes), "Shapes"));
    dragAll(state, w);
}
BENCHMARK(BM_DragStepRectsAndEllipses)->Unit(benchmark::kMillisecond);

// The pointer moving over the design with nothing selected: the hover, the rulers' marks and
// the pointer's place in the status bar. The reference for the drag in the same run.
void BM_WindowHoverNothingSelected(benchmark::State& state) {
    DesignWindow w(bench::starState(kShapes));
    if (w.canvas == nullptr) {
        state.SkipWithError("the main window shows no workspace");
        return;
    }
    w.painted.area = 0;
    int i = 0;
    for (auto _ : state) {
        const double x = 100 + (i % 400) * 1.37;
        const double y = 300 + (i % 97) * 2.11;
        w.send(QEvent::MouseMove, {x, y}, Qt::NoButton);
        w.settle();
        ++i;
    }
    state.counters["paintedShare"] = w.paintedShare(state);
}
BENCHMARK(BM_WindowHoverNothingSelected)->Unit(benchmark::kMillisecond);

}  // namespace
