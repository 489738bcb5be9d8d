// node_overlay_paint_bench.cpp - The node editor's overlay over a closed path of 20,000 nodes,
// 1,000 of them selected, built and painted into a 1600 × 1000 image.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "desktop/model/tool_overlay.h"
#include "desktop/overlay_painter.h"
#include "node_edit_bench.h"

namespace {

using namespace pelkor;

void BM_NodeOverlayPaint20k(benchmark::State& state) {
    bench::NodeBench b(20000);
    b.tools->update([](ToolsShown& s) {
        for (int i = 0; i < 20000; i += 20) {
            s.nodeMulti.insert({0, i});
        }
        s.nodeSeg = NodeRef{0, 10};
    });
    QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        paintOverlay(painter, toolOverlayDrawing(*b.w.ws, *b.tools));
    }
}
BENCHMARK(BM_NodeOverlayPaint20k)->Unit(benchmark::kMillisecond);

}  // namespace
