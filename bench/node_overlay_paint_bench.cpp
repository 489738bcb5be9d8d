// node_overlay_paint_bench.cpp - The node editor's overlay over a closed path of 2,000 or 20,000
// nodes, one in twenty selected, built and painted into a 1600 × 1000 image.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "desktop/model/tool_overlay.h"
#include "desktop/tool_overlay_painter.h"
#include "node_edit_bench.h"

namespace {

using namespace pelkor;

void BM_NodeOverlayPaint(benchmark::State& state) {
    const int nodes = static_cast<int>(state.range(0));
    bench::NodeBench b(nodes);
    b.tools->update([&](ToolsShown& s) {
        for (int i = 0; i < nodes; i += 20) {
            s.nodeMulti.insert({0, i});
        }
        s.nodeSeg = NodeRef{0, 10};
    });
    QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    for (auto _ : state) {
        QPainter painter(&image);
        paintToolOverlay(painter, toolOverlayDrawing(*b.w.ws, *b.tools));
    }
}
BENCHMARK(BM_NodeOverlayPaint)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
