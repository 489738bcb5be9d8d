// handles_paint_bench.cpp - The selection frame with its handles, and a frame of the hover hint,
// painted into a 1600 × 1000 image.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "bench_workspace.h"
#include "desktop/canvas/overlay_painter.h"
#include "desktop/model/select/frame_drawing.h"
#include "desktop/model/select/selection_frame.h"
#include "large_project.h"

namespace {

using namespace pelkor;

void BM_FrameAndHintPaint(benchmark::State& state) {
    bench::BenchWorkspace w(bench::largeProject(100));
    const DesignElement& e = w.store->activeProject()->elements[1];  // a turned rectangle
    w.ws->setSel({e.id});
    w.ws->setScale(4);
    const XFrame frame = *selectionFrame(*w.ws);
    QImage image(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    int i = 0;
    for (auto _ : state) {
        QPainter painter(&image);
        paintOverlay(painter, transformFrameDrawing(*w.ws, false, 1));
        paintOverlay(painter, handleHintDrawing(*w.ws, 8, frame, 0.3 + 0.016 * (i++ % 60), 1));
    }
}
BENCHMARK(BM_FrameAndHintPaint)->Unit(benchmark::kMicrosecond);

}  // namespace
