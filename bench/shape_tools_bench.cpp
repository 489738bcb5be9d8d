// shape_tools_bench.cpp - Weld of a long text with many shapes, adjusted photo previews (made and
// found), and one eraser step on a long stroke.
#include <benchmark/benchmark.h>

#include <fstream>

#include "app/files/picture.h"
#include "bench_workspace.h"
#include "desktop/model/canvas/mac_image_cache.h"
#include "desktop/model/canvas/stroke_eraser.h"
#include "desktop/model/tools/shape_ops.h"
#include "geometry/shapes/element_geometry.h"

namespace {

using namespace pelkor;

DesignElement box(int i) {
    DesignElement e;
    e.type = "rect";
    e.x = 10 + (i % 20) * 6.0;
    e.y = 10 + (i / 20) * 6.0;
    e.w = 8;
    e.h = 8;
    return e;
}

// A 40-letter text and 100 overlapping rectangles, all selected, welded into one path; the undo
// between rounds is not timed.
void BM_WeldTextAndRectangles(benchmark::State& state) {
    Project p;
    DesignElement text;
    text.type = "text";
    text.text = "PELKOR STUDIO WELDS FORTY GLYPHS AT ONCE";
    text.fontSize = 12;
    text.x = 5;
    text.y = 60;
    p.elements.push_back(text);
    for (int i = 0; i < 100; ++i) {
        p.elements.push_back(box(i));
    }
    bench::BenchWorkspace w(std::move(p));
    IdSet all;
    for (const DesignElement& e : w.store->activeProject()->elements) {
        all.insert(e.id);
    }
    for (auto _ : state) {
        w.ws->setSel(all);
        weldSelection(*w.ws);
        state.PauseTiming();
        if (w.store->activeProject()->elements.size() != 1) {
            state.SkipWithError("the weld left more than one element");
        }
        w.ws->undo();
        w.executor.runReady();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WeldTextAndRectangles)->Unit(benchmark::kMillisecond);

struct PhotoFile {
    PhotoFile() {
        Picture picture;
        picture.width = 1000;
        picture.height = 500;
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                const auto v = static_cast<std::uint8_t>((x + y) % 256);
                picture.pixels.insert(picture.pixels.end(), {v, v, v, 255});
            }
        }
        std::ofstream(file, std::ios::binary) << *encodeJpeg(picture, 90);
        element.type = "image";
        element.w = 100;
        element.h = 50;
        element.src = file.string();
        ImageAdjust adjust;
        adjust.dither = "floyd";
        element.adjust = adjust;  // 254 dpi: 1000 × 500 samples
    }
    ~PhotoFile() { std::filesystem::remove(file); }

    std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("pelkor-bench-photo-" + makeId("p") + ".jpg");
    DesignElement element;
};

// A preview of 1000 × 500 samples made from the file: read, sampled and dithered.
void BM_AdjustedPreviewMiss(benchmark::State& state) {
    const PhotoFile photo;
    for (auto _ : state) {
        benchmark::DoNotOptimize(makeAdjustedPreview(photo.element, 1000));
    }
}
BENCHMARK(BM_AdjustedPreviewMiss)->Unit(benchmark::kMillisecond);

// The same preview found in the cache, as every canvas frame asks for it.
void BM_AdjustedPreviewHit(benchmark::State& state) {
    const PhotoFile photo;
    VirtualExecutor executor;
    MacImageCache cache(executor);
    cache.adjustedPreview(photo.element, 1000);
    if (!executor.runUntil([&] { return cache.size() == 1; })) {
        state.SkipWithError("the preview was not made");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.adjustedPreview(photo.element, 1000));
    }
}
BENCHMARK(BM_AdjustedPreviewHit)->Unit(benchmark::kMicrosecond);

// One eraser step that cuts a turned 20,000-point stroke in two, the project handed to the
// store; the stroke is put back between rounds, untimed.
void BM_EraserStepOnALongStroke(benchmark::State& state) {
    Project p;
    DesignElement stroke;
    stroke.type = "draw";
    stroke.rotation = 15;
    stroke.points.emplace();
    for (int i = 0; i < 20000; ++i) {
        stroke.points->push_back(
            {i * 0.01, (i % 100) * 0.02, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    }
    p.elements.push_back(stroke);
    bench::BenchWorkspace w(std::move(p));
    const Project whole = *w.store->activeProject();
    const Point middle = elementWorldTransform(whole.elements.front()).map({100, 1});
    for (auto _ : state) {
        eraseNearPoint(*w.ws, middle);
        state.PauseTiming();
        if (w.store->activeProject()->elements.size() != 2) {
            state.SkipWithError("the step did not cut the stroke in two");
        }
        w.store->updateProject(whole);
        w.executor.runReady();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EraserStepOnALongStroke)->Unit(benchmark::kMicrosecond);

}  // namespace
