// canvas_pointer_bench.cpp - The design canvas as the user drives it, through the real widgets
// offscreen: pointer moves with the toolbar (and the Variable Text tab) beside it, resting on a
// handle, a drag step of 100 shapes, a zoom frame. Each step is timed with the events and paints
// it causes.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>
#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include "bench_workspace.h"
#include "desktop/bars/mac_toolbar_view.h"
#include "desktop/canvas/mac_canvas_view.h"
#include "desktop/canvas/mac_handle_hint.h"
#include "desktop/dock/var_text_panel_view.h"
#include "desktop/model/bars/mac_toolbar.h"
#include "desktop/model/canvas/canvas_photos.h"
#include "desktop/model/select/mac_pointer.h"
#include "desktop/model/select/selection_frame.h"
#include "desktop/model/tools/mac_tools.h"
#include "painted_area.h"
#include "platform/memory_tuning.h"
#include "star_project.h"

namespace {

using namespace pelkor;

constexpr int kWidth = 1600;
constexpr int kHeight = 1000;

// A text element among the shapes whose variable text holds an 8 MB CSV.
void addCsvText(Project& project) {
    DesignElement text;
    text.id = "el_text";
    text.type = "text";
    text.text = "Ann";
    text.x = 20;
    text.y = 380;
    text.w = 40;
    text.h = 10;
    VarText vt;
    vt.mode = "csv";
    vt.templateText = "%0";
    vt.csvHeader = {"name", "city", "code", "note"};
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 100'000; ++i) {
        rows.push_back({"name " + std::to_string(i) + "xxxxxxxx", "city of somewhere", "code-12345",
                        "a note about the row"});
    }
    vt.csvRows = std::move(rows);
    text.vt = std::move(vt);
    project.elements.push_back(std::move(text));
}

// The canvas with its pointer, the editing tools, the frame and its hint, the toolbar and,
// when asked, the Variable Text tab, in one window shown offscreen.
struct Desk : bench::BenchWorkspace {
    explicit Desk(Project project, bool varText = false) : BenchWorkspace(std::move(project)) {
        photos = std::make_unique<CanvasPhotos>(executor, folder);
        tools = std::make_unique<MacTools>(*ws, *arrange);
        pointer = std::make_unique<MacPointer>(*ws, executor);
        pointer->setTools(tools.get());
        toolbarModel = std::make_unique<MacToolbar>(*ws, nullptr, nullptr);
        window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new MacToolbarView(*store, *ws, *toolbarModel, 1.0, window.get()));
        canvas = new MacCanvas(*store, *ws, *photos, window.get());
        canvas->setFixedSize(kWidth, kHeight);
        canvas->setInput(pointer.get());
        showTransformFrame(*canvas, *ws, executor);
        column->addWidget(canvas);
        if (varText) {
            column->addWidget(new MacVarTextPanel(*store, *ws, 1.0, window.get()));
        }
        canvas->installEventFilter(&painted);
        window->show();
        settle();
    }
    ~Desk() {
        window.reset();
        pointer.reset();
        tools.reset();
    }

    void settle() {
        for (int i = 0; i < 2; ++i) {
            QApplication::processEvents();
            executor.runReady();
        }
    }
    void send(QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, canvas->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
    }
    QPointF viewOf(Point model) const {
        const Point p = ws->toView(model);
        return {p.x, p.y};
    }

    bench::PaintedArea painted;  // the canvas's paints

    std::unique_ptr<CanvasPhotos> photos;
    std::unique_ptr<MacTools> tools;
    std::unique_ptr<MacPointer> pointer;
    std::unique_ptr<MacToolbar> toolbarModel;
    std::unique_ptr<QWidget> window;
    MacCanvas* canvas = nullptr;
};

void reportPaintedShare(benchmark::State& state, const Desk& d) {
    state.counters["paintedShare"] = d.painted.area / (static_cast<double>(kWidth) * kHeight *
                                                       static_cast<double>(state.iterations()));
}

// The pointer moving over the shapes with the select tool, no button down: the hover, the
// rulers' marks and whatever the toolbar or the tab repaint.
void pointerMoves(benchmark::State& state, Desk& d) {
    d.settle();
    d.painted.area = 0;
    int i = 0;
    for (auto _ : state) {
        const double x = 100 + (i % 400) * 1.37;
        const double y = 300 + (i % 97) * 2.11;
        d.send(QEvent::MouseMove, {x, y}, Qt::NoButton);
        d.settle();
        ++i;
    }
    reportPaintedShare(state, d);
}

void BM_PointerMoveOverShapes(benchmark::State& state) {
    Desk d(bench::starProject(2000));
    pointerMoves(state, d);
}
BENCHMARK(BM_PointerMoveOverShapes)->Unit(benchmark::kMillisecond);

void BM_PointerMoveWithVarTextCsv(benchmark::State& state) {
    Project project = bench::starProject(2000);
    addCsvText(project);
    Desk d(std::move(project), true);
    d.ws->setSel({"el_text"});
    pointerMoves(state, d);
}
BENCHMARK(BM_PointerMoveWithVarTextCsv)->Unit(benchmark::kMillisecond);

// Resting on a handle: one frame of the hint every 16 ms. The time of a frame over 16 ms is the
// share of the main thread kept busy.
void BM_RestingOnAHandle(benchmark::State& state) {
    Desk d(bench::starProject(2000));
    d.ws->setSel({"el_1000"});
    d.settle();
    const XFrame frame = *selectionFrame(*d.ws);
    const Point handle = handleScreenPoint(*d.ws, frame, frameAxes(*d.ws, frame), 8);
    d.send(QEvent::MouseMove, {handle.x, handle.y}, Qt::NoButton);
    d.settle();
    if (!d.ws->hoverHandle()) {
        state.SkipWithError("the pointer is on no handle");
        return;
    }
    d.painted.area = 0;
    double busy = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        d.executor.advance(MacHandleHint::kFrameInterval);
        d.settle();
        busy += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
    }
    state.counters["busyShare"] =
        busy / (static_cast<double>(MacHandleHint::kFrameInterval.count()) *
                static_cast<double>(state.iterations()));
    reportPaintedShare(state, d);
}
BENCHMARK(BM_RestingOnAHandle)->Unit(benchmark::kMillisecond);

// The "Filled" preference when the benchmark's second argument asks for it; the first frame
// after it is not timed.
void fillIfAsked(const benchmark::State& state, Desk& d) {
    if (state.range(1) != 0) {
        CanvasLook look;
        look.filled = true;
        d.canvas->setLook(look);
        d.settle();
    }
}

// One step of a move drag of 100 selected shapes among 2,000, with the frame it causes.
void BM_DragStep100Of2000(benchmark::State& state) {
    Desk d(bench::starProject(2000));
    IdSet selected;
    for (int e = 0; e < 100; ++e) {
        selected.insert("el_" + std::to_string(e));
    }
    d.ws->setSel(selected);
    d.settle();
    const QPointF from = d.viewOf({6, 5});  // the middle of the first star
    d.send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    d.settle();
    d.painted.area = 0;
    int i = 0;
    for (auto _ : state) {
        const double dx = 10 + (i % 40) * 2;
        d.send(QEvent::MouseMove, from + QPointF(dx, dx / 2), Qt::LeftButton);
        d.settle();
        ++i;
    }
    reportPaintedShare(state, d);
    d.send(QEvent::MouseButtonRelease, from, Qt::NoButton);
    d.settle();
}
BENCHMARK(BM_DragStep100Of2000)->Unit(benchmark::kMillisecond);

// A zoom step of the wheel (Ctrl held) through the widget: while the zoom goes on, the picture
// of its start is drawn scaled; the frame once it rests costs a whole repaint.
void BM_ZoomFrame(benchmark::State& state) {
    Desk d(bench::starProject(static_cast<int>(state.range(0))));
    fillIfAsked(state, d);
    const QPointF at(kWidth / 2.0, kHeight / 2.0);
    int i = 0;
    for (auto _ : state) {
        QWheelEvent wheel(at, d.canvas->mapToGlobal(at), QPoint(),
                          QPoint(0, i % 2 == 0 ? 120 : -120), Qt::NoButton, Qt::ControlModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(d.canvas, &wheel);
        d.settle();
        ++i;
    }
}
BENCHMARK(BM_ZoomFrame)
    ->ArgNames({"shapes", "filled"})
    ->Args({2000, 0})
    ->Args({10000, 0})
    ->Args({2000, 1})
    ->Unit(benchmark::kMillisecond);

// A pan step by whole points through the widget: the picture moved, the uncovered strip drawn.
void BM_PanFrame(benchmark::State& state) {
    Desk d(bench::starProject(static_cast<int>(state.range(0))));
    fillIfAsked(state, d);
    int i = 0;
    for (auto _ : state) {
        d.ws->pan({i % 2 == 0 ? 12.0 : -12.0, 0});
        d.settle();
        ++i;
    }
}
BENCHMARK(BM_PanFrame)
    ->ArgNames({"shapes", "filled"})
    ->Args({2000, 0})
    ->Args({10000, 0})
    ->Args({2000, 1})
    ->Unit(benchmark::kMillisecond);

// The heap in use (mallinfo2: the arenas' blocks in use and the mappings), in MiB.
double heapInUseMiB() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1 << 20);
}

// The process's resident memory, in MiB.
double residentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// The filled 2,000-shape design panned over once, a canvas row at a time in steps of 120 points,
// at 20 and 40 points a millimetre: the heap's peak while panning, what it holds once the pan
// rests and a whole frame is drawn, and the resident memory then, with the allocator set as the
// application sets it (freed blocks stay in the process).
void BM_PanFilledDesignHeap(benchmark::State& state) {
    constexpr double kPanStep = 120;
    keepFreedMemory();  // as the application does first thing in main
    const double scale = static_cast<double>(state.range(0));
    double peak = 0;
    double settled = 0;
    double resident = 0;
    for (auto _ : state) {
        Desk d(bench::starProject(2000));
        CanvasLook look;
        look.filled = true;
        d.canvas->setLook(look);
        d.ws->setScale(scale);
        const double width = 600 * scale;
        const double height = 400 * scale;
        const double before = heapInUseMiB();
        peak = 0;
        for (double top = 0; top < height; top += kHeight) {
            d.ws->setOffset({0, -top});
            d.settle();
            for (double x = 0; x + kWidth < width; x += kPanStep) {
                d.ws->pan({-kPanStep, 0});
                d.settle();
                peak = std::max(peak, heapInUseMiB() - before);
            }
        }
        d.ws->setOffset({0, 0});
        d.settle();
        settled = heapInUseMiB() - before;
        resident = residentMiB();
    }
    state.counters["peakHeapMiB"] = peak;
    state.counters["settledHeapMiB"] = settled;
    state.counters["residentMiB"] = resident;
}
BENCHMARK(BM_PanFilledDesignHeap)
    ->ArgName("ptPerMm")
    ->Arg(20)
    ->Arg(40)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
