// canvas_bench.cpp - Repainting the design canvas: a full frame of 2,000 elements, and a frame
// after one element moved.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "bench_workspace.h"
#include "desktop/canvas/mac_canvas_view.h"
#include "desktop/model/canvas/canvas_photos.h"
#include "star_project.h"

namespace {

using namespace pelkor;

constexpr int kElements = 2000;
constexpr int kPointsPerElement = bench::kStarPoints;  // 100,000 edges in all
constexpr int kWidth = 1600;
constexpr int kHeight = 1000;

// 2,000 closed star polylines of 50 points on a 600 × 400 bed, 50 × 40 of them.
Project canvasProject() {
    return bench::starProject(kElements);
}

struct Canvas : bench::BenchWorkspace {
    Canvas() : BenchWorkspace(canvasProject()) {
        photos = std::make_unique<CanvasPhotos>(executor, folder);
        view = std::make_unique<MacCanvas>(*store, *ws, *photos);
        view->resize(kWidth, kHeight);  // fits the bed into the frame
    }
    ~Canvas() { view.reset(); }

    void paint() {
        QPainter painter(&image);
        view->render(painter, QSizeF(kWidth, kHeight));
    }

    std::unique_ptr<CanvasPhotos> photos;
    std::unique_ptr<MacCanvas> view;
    QImage image{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};
};

void setLook(Canvas& c, bool antialias, bool filled) {
    CanvasLook look;
    look.antialias = antialias;
    look.filled = filled;
    c.view->setLook(look);
}

// A full repaint with every path already cached: what a zoom, pan or selection change costs.
void BM_CanvasFullRepaint(benchmark::State& state) {
    Canvas c;
    setLook(c, state.range(0) != 0, state.range(1) != 0);
    c.store->edit([&](AppState& s) { s.settings.showGrid = state.range(2) != 0; });
    c.paint();
    for (auto _ : state) {
        c.paint();
    }
    state.counters["edges"] = kElements * kPointsPerElement;
}
BENCHMARK(BM_CanvasFullRepaint)
    ->ArgNames({"antialias", "filled", "grid"})
    ->Args({1, 0, 1})
    ->Args({1, 0, 0})
    ->Args({0, 0, 0})
    ->Args({1, 1, 0})
    ->Unit(benchmark::kMillisecond);

// One element moved (no undo snapshot, as a drag step), then the repaint: one path rebuilt.
void BM_CanvasRepaintAfterOneMove(benchmark::State& state) {
    Canvas c;
    setLook(c, true, false);
    c.ws->setSel({"el_1000"});
    c.paint();
    const std::size_t before = c.view->pathCache().rebuilds();
    double dx = 0.5;
    for (auto _ : state) {
        c.ws->moveSelection(false, dx, 0);
        dx = -dx;
        c.paint();
        state.PauseTiming();
        c.executor.runReady();  // the cancelled save requests end, as on the event loop
        state.ResumeTiming();
    }
    state.counters["rebuiltPerFrame"] =
        static_cast<double>(c.view->pathCache().rebuilds() - before) /
        static_cast<double>(state.iterations());
}
BENCHMARK(BM_CanvasRepaintAfterOneMove)->Unit(benchmark::kMillisecond);

// For contrast: the first frame, every path built.
void BM_CanvasFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto c = std::make_unique<Canvas>();
        setLook(*c, true, false);
        state.ResumeTiming();
        c->paint();
        state.PauseTiming();
        c.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CanvasFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The whole picture the canvas keeps, drawn again as after a theme or layer change
// (`newScale:0`) or as the rest after a zoom (`newScale:1`, every frame at another scale, so no
// fill picture fits), with the repaint that shows it. The elements are drawn on threads while
// the main thread waits, so the wall time is the main thread's cost.
void BM_CanvasWholePicture(benchmark::State& state) {
    Canvas c;
    setLook(c, true, state.range(0) != 0);
    const bool newScale = state.range(1) != 0;
    c.view->show();
    QCoreApplication::processEvents();
    c.view->repaint();
    c.view->redrawElements();
    c.view->repaint();
    const std::size_t before = c.view->elementLayer().wholeDraws();
    double factor = 1.01;
    for (auto _ : state) {
        if (newScale) {
            c.ws->zoom(factor);
            factor = 1 / factor;
        } else {
            c.view->redrawElements();
        }
        c.view->repaint();
    }
    state.counters["wholeDraws"] =
        static_cast<double>(c.view->elementLayer().wholeDraws() - before) /
        static_cast<double>(state.iterations());
}
BENCHMARK(BM_CanvasWholePicture)
    ->ArgNames({"filled", "newScale"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
