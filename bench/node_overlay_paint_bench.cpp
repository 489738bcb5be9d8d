// node_overlay_paint_bench.cpp - The node editor's overlay over a closed path of 2,000 or 20,000
// nodes, one in twenty selected, built and painted into a 1600 × 1000 image: a frame with nothing
// changed, a frame during a drag of the selected nodes, and a frame after the view moved.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <numbers>

#include "desktop/canvas/tool_overlay_painter.h"
#include "desktop/model/select/tool_overlay.h"
#include "node_edit_bench.h"

namespace {

using namespace pelkor;

struct OverlayBench {
    // Every twentieth node from `first` selected.
    explicit OverlayBench(int nodes, int first = 0)
        : b(nodes), image(1600, 1000, QImage::Format_ARGB32_Premultiplied) {
        b.tools->update([&](ToolsShown& s) {
            for (int i = first; i < nodes; i += 20) {
                s.nodeMulti.insert({0, i});
            }
            s.nodeSeg = NodeRef{0, 10};
        });
        image.fill(Qt::white);
    }
    void frame() {
        QPainter painter(&image);
        paintToolOverlay(painter, toolOverlayDrawing(*b.w.ws, *b.tools));
    }

    bench::NodeBench b;
    QImage image;
};

// A frame in which nothing changed (a hover, a repaint of the window).
void BM_NodeOverlayPaint(benchmark::State& state) {
    OverlayBench o(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        o.frame();
    }
}
BENCHMARK(BM_NodeOverlayPaint)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The frame after each step of a drag of the selected nodes (the step itself not timed); they
// are plain nodes, so that the press picks a node and not a handle.
void BM_NodeOverlayDragFrame(benchmark::State& state) {
    const int nodes = static_cast<int>(state.range(0));
    OverlayBench o(nodes, 5);
    const double a = 2 * std::numbers::pi * 5 / nodes;
    const double r = 150 + 5 * std::sin(40 * a);
    const Point first{200 + r * std::cos(a), 200 + r * std::sin(a)};  // node 5
    o.b.tools->update([](ToolsShown& s) { s.nodeSeg.reset(); });      // its ends' handles lie near
    if (o.b.tools->nodePress(first, 3, false) != "node") {
        state.SkipWithError("no node under the press");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        o.b.tools->dragNodes(first + Point{1.0 + (i++ % 40) * 0.1, 0.5}, false);
        o.b.w.executor.runReady();
        state.ResumeTiming();
        o.frame();
    }
}
BENCHMARK(BM_NodeOverlayDragFrame)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The frame after the view moved (a pan or zoom): everything drawn afresh.
void BM_NodeOverlayFirstFrame(benchmark::State& state) {
    OverlayBench o(static_cast<int>(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        o.b.w.ws->setOffset({(i++ % 2) * 3.0, 0});
        o.frame();
    }
}
BENCHMARK(BM_NodeOverlayFirstFrame)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
