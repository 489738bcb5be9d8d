// phone_editor_bench.cpp - The phone editor's canvas: a full frame of 2,000 elements at
// 390 × 700, and the drag steps that hit-test them.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "bench_workspace.h"
#include "phone/editor/editor_canvas.h"
#include "platform/memory_tuning.h"

namespace {

using namespace pelkor;

// The allocator as the application sets it at start: freed memory stays in the process.
const bool kKeepFreedMemory = (keepFreedMemory(), true);

constexpr int kElements = 2000;
constexpr int kWidth = 390;
constexpr int kHeight = 700;

// 2,000 elements on a 300 × 200 bed, 50 × 40 of them: rectangles, ellipses, lines, filled
// polylines of 12 points and strokes of 20, a text every 100th, turned every 7th.
Project editorProject() {
    Project project;
    project.id = "proj_bench";
    for (int e = 0; e < kElements; ++e) {
        DesignElement element;
        element.id = "el_" + std::to_string(e);
        const double x = 1 + (e % 50) * 6.0;
        const double y = 1 + (e / 50) * 5.0;
        element.x = x;
        element.y = y;
        element.w = 4.5;
        element.h = 3.5;
        element.mode = e % 3 == 0 ? "cut" : "engrave";
        element.rotation = e % 7 == 0 ? 30 : 0;
        switch (e % 5) {
            case 0:
                element.type = "rect";
                element.fill = e % 2 == 0;
                break;
            case 1:
                element.type = "ellipse";
                break;
            case 2:
                element.type = "line";
                break;
            case 3:
            case 4: {
                element.type = e % 5 == 3 ? "polyline" : "draw";
                element.fill = element.type == "polyline";
                const int count = element.type == "polyline" ? 12 : 20;
                std::vector<PointF> points;
                for (int i = 0; i < count; ++i) {
                    const double a = 2 * std::numbers::pi * i / count;
                    const double r = i % 2 == 0 ? 2.2 : 1.2;
                    PointF p;
                    p.x = x + 2.2 + r * std::cos(a);
                    p.y = y + 1.8 + r * std::sin(a);
                    points.push_back(p);
                }
                element.points = std::move(points);
                break;
            }
        }
        if (e % 100 == 50) {
            element.type = "text";
            element.text = "Tag";
            element.fontSize = 3;
            element.points.reset();
        }
        project.elements.push_back(std::move(element));
    }
    return project;
}

struct Editor : bench::BenchWorkspace {
    Editor() : BenchWorkspace(editorProject()) {
        model = std::make_unique<EditorModel>(
            *store, [] {}, [] {});
        model->setShown(true);
        canvas = std::make_unique<EditorCanvas>(*model);
        canvas->resize(kWidth, kHeight);  // fits the bed into the canvas
    }
    ~Editor() {
        canvas.reset();
        model.reset();
    }

    void paint() {
        QPainter painter(&image);
        canvas->render(&painter);
    }

    std::unique_ptr<EditorModel> model;
    std::unique_ptr<EditorCanvas> canvas;
    QImage image{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};
};

// A full frame with every outline already cached: what a zoom, pan or drag step costs.
void BM_EditorCanvasPaint(benchmark::State& state) {
    Editor c;
    c.paint();
    for (auto _ : state) {
        c.paint();
    }
    state.counters["elements"] = kElements;
}
BENCHMARK(BM_EditorCanvasPaint)->Unit(benchmark::kMillisecond);

// Opening the editor on the design: the model and the canvas made, then its first two frames
// (every element's path and outline built once).
void BM_EditorOpening(benchmark::State& state) {
    bench::BenchWorkspace workspace(editorProject());
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        EditorModel model(
            *workspace.store, [] {}, [] {});
        model.setShown(true);
        EditorCanvas canvas(model);
        canvas.resize(kWidth, kHeight);
        for (int frame = 0; frame < 2; ++frame) {
            QPainter painter(&image);
            canvas.render(&painter);
        }
    }
}
BENCHMARK(BM_EditorOpening)->Unit(benchmark::kMillisecond);

// A frame after a zoom step: the outlines kept at the other zoom drawn scaled, until a frame
// at a zoom that holds strokes them again.
void BM_EditorCanvasZoomFrame(benchmark::State& state) {
    Editor c;
    c.paint();
    double factor = EditorModel::kZoomStep;
    for (auto _ : state) {
        c.model->zoomBy(factor);
        factor = 1 / factor;
        c.paint();
    }
}
BENCHMARK(BM_EditorCanvasZoomFrame)->Unit(benchmark::kMillisecond);

// The frame once a zoom holds: every element stroked again at the new zoom.
void BM_EditorCanvasFrameAfterZoomHolds(benchmark::State& state) {
    Editor c;
    c.paint();
    double factor = EditorModel::kZoomStep;
    for (auto _ : state) {
        state.PauseTiming();
        c.model->zoomBy(factor);
        factor = 1 / factor;
        c.paint();
        state.ResumeTiming();
        c.paint();
    }
}
BENCHMARK(BM_EditorCanvasFrameAfterZoomHolds)->Unit(benchmark::kMillisecond);

// A press on the bottom element: the hit test passes all 2,000 from the top, then selects.
void BM_EditorDragBeginHitTest(benchmark::State& state) {
    Editor c;
    const Point at = c.model->mmToScreen({3, 3});
    for (auto _ : state) {
        c.model->canvasDragChanged({at, at});
        state.PauseTiming();
        c.model->live.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditorDragBeginHitTest)->Unit(benchmark::kMicrosecond);

// One move step of a drag under way on the bottom element.
void BM_EditorDragMoveStep(benchmark::State& state) {
    Editor c;
    const Point at = c.model->mmToScreen({3, 3});
    c.model->canvasDragChanged({at, at});
    c.model->canvasDragChanged({at, {at.x + 5, at.y}});  // the move's one undo snapshot
    double dx = 6;
    for (auto _ : state) {
        c.model->canvasDragChanged({at, {at.x + dx, at.y + 1}});
        dx = dx == 6 ? 7 : 6;
    }
}
BENCHMARK(BM_EditorDragMoveStep)->Unit(benchmark::kMicrosecond);

// One step of a scale-handle drag on the bottom element: base scaling and the handles' places.
void BM_EditorHandleDragStep(benchmark::State& state) {
    Editor c;
    const Point at = c.model->mmToScreen({3, 3});
    c.model->canvasDragChanged({at, at});  // selects
    c.model->canvasDragEnded({at, at});
    const DesignElement& e = *c.model->selectedElement();
    const Point grip = c.model->handleScreenPoint("se", e);
    c.model->canvasDragChanged({grip, grip});
    c.model->canvasDragChanged({grip, {grip.x + 12, grip.y + 12}});  // now a scale drag
    double d = 14;
    for (auto _ : state) {
        c.model->canvasDragChanged({grip, {grip.x + d, grip.y + d}});
        d = d == 14 ? 16 : 14;
    }
    state.counters["scaling"] = c.model->live && c.model->live->kind == LiveDrag::Kind::Scale;
}
BENCHMARK(BM_EditorHandleDragStep)->Unit(benchmark::kMicrosecond);

// The first edits of a process: the editor opened on the design, then, timed one by one, the
// press and the release of each gesture while the 30-step history fills (a resize of the
// selected element, as below). Registered first and run alone (filter), its one iteration
// meets a fresh heap and every first use; the counters are milliseconds.
void BM_EditorFirstEdits(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    for (auto _ : state) {
        state.PauseTiming();
        bench::BenchWorkspace workspace(editorProject());
        EditorModel model(
            *workspace.store, [] {}, [] {});
        model.setShown(true);
        model.canvasSizeChanged({kWidth, kHeight});
        Point at = model.mmToScreen({3, 3});
        model.canvasDragChanged({at, at});  // selects
        model.canvasDragEnded({at, at});
        double dx = 6;
        double firstPress = 0;
        double firstRelease = 0;
        double worstPress = 0;
        double worstRelease = 0;
        for (std::size_t g = 0; g < EditorModel::kHistory; ++g) {
            const Clock::time_point pressed = Clock::now();
            model.canvasDragChanged({at, at});
            const double press = ms(Clock::now() - pressed);
            model.canvasDragChanged({at, {at.x + dx, at.y}});
            const Clock::time_point released = Clock::now();
            model.canvasDragEnded({at, {at.x + dx, at.y}});
            const double release = ms(Clock::now() - released);
            if (g == 0) {
                firstPress = press;
                firstRelease = release;
            }
            worstPress = std::max(worstPress, press);
            worstRelease = std::max(worstRelease, release);
            at.x += dx;
            dx = -dx;
            workspace.executor.runReady();  // what the event loop does between gestures
        }
        state.counters["firstPress"] = firstPress;
        state.counters["firstRelease"] = firstRelease;
        state.counters["worstPress"] = worstPress;
        state.counters["worstRelease"] = worstRelease;
        state.counters["history"] = static_cast<double>(model.undoStack.size());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditorFirstEdits)->Iterations(1)->Unit(benchmark::kMillisecond);

// A press on the selected element (so small at this zoom that it lands on a corner grip: a
// resize, whose undo snapshot is taken at the press), a move and the release: `timePress`
// picks which of the two is timed. `fresh` opens the editor again every 30 gestures, so that
// every gesture meets an undo history that is still filling.
void gestures(benchmark::State& state, bool timePress, bool fresh) {
    bench::BenchWorkspace workspace(editorProject());
    auto open = [&] {
        auto model = std::make_unique<EditorModel>(
            *workspace.store, [] {}, [] {});
        model->setShown(true);
        model->canvasSizeChanged({kWidth, kHeight});
        return model;
    };
    std::unique_ptr<EditorModel> model = open();
    const Point home = model->mmToScreen({3, 3});
    Point at = home;
    model->canvasDragChanged({at, at});  // selects
    model->canvasDragEnded({at, at});
    std::size_t gesture = 0;
    double dx = 6;
    double resizes = 0;
    auto oneGesture = [&] {
        model->canvasDragChanged({at, at});
        model->canvasDragChanged({at, {at.x + dx, at.y}});
        model->canvasDragEnded({at, {at.x + dx, at.y}});
        at.x += dx;
        dx = -dx;
    };
    if (!fresh) {
        for (std::size_t i = 0; i < EditorModel::kHistory; ++i) {
            oneGesture();
        }
    }
    auto timed = [&](bool on, auto&& step) {
        if (!on) {
            state.PauseTiming();
        }
        step();
        if (!on) {
            state.ResumeTiming();
        }
    };
    for (auto _ : state) {
        if (fresh && ++gesture % EditorModel::kHistory == 0) {
            state.PauseTiming();
            model.reset();
            model = open();
            at = home;
            model->canvasDragChanged({at, at});
            model->canvasDragEnded({at, at});
            state.ResumeTiming();
        }
        timed(timePress, [&] { model->canvasDragChanged({at, at}); });
        resizes += model->live && model->live->kind == LiveDrag::Kind::Resize ? 1 : 0;
        timed(false, [&] { model->canvasDragChanged({at, {at.x + dx, at.y}}); });
        timed(!timePress, [&] { model->canvasDragEnded({at, {at.x + dx, at.y}}); });
        at.x += dx;  // the grabbed corner went along
        dx = -dx;
        timed(false, [&] { workspace.executor.runReady(); });  // the event loop between gestures
    }
    state.counters["history"] = static_cast<double>(model->undoStack.size());
    state.counters["resizes"] = benchmark::Counter(resizes, benchmark::Counter::kAvgIterations);
}

void BM_EditorPressOnSelected(benchmark::State& state) {
    gestures(state, true, state.range(0) == 0);
}
BENCHMARK(BM_EditorPressOnSelected)
    ->ArgName("historyFull")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

void BM_EditorDragRelease(benchmark::State& state) {
    gestures(state, false, state.range(0) == 0);
}
BENCHMARK(BM_EditorDragRelease)
    ->ArgName("historyFull")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
}  // namespace
