// geometry_bench.cpp - Outlines of texts and shapes, text measuring, hatching and tabs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/regions/hatch_fill.h"
#include "geometry/regions/holding_tabs.h"
#include "geometry/shapes/element_edges.h"
#include "geometry/shapes/element_outline.h"
#include "geometry/text/text_measure.h"
#include "geometry/text/text_outline.h"

namespace {

using namespace pelkor;

// The rotation is not zero, so the benchmarks that use this element include the work of turning
// it.
DesignElement textElement(const char* value) {
    DesignElement e;
    e.type = "text";
    e.text = value;
    e.fontSize = 12;
    e.x = 20;
    e.y = 20;
    e.w = 120;
    e.h = 20;
    e.rotation = 15;
    return e;
}

// A line of 24 characters: what the canvas asks for on every repaint of a text element.
void BM_OutlineText(benchmark::State& state) {
    DesignElement e = textElement("PELKOR Studio 2026-0042");
    for (auto _ : state) {
        benchmark::DoNotOptimize(VectorOps::outline(e));
    }
}
BENCHMARK(BM_OutlineText)->Unit(benchmark::kMicrosecond);

// Calls textOutlinePath directly, where the plain text benchmark goes through VectorOps::outline,
// so the two times do not cover the same path.
void BM_OutlineWeldedText(benchmark::State& state) {
    DesignElement e = textElement("Welded script lettering");
    e.hSpace = -1.5;
    e.weld = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Gcode::textOutlinePath(e));
    }
}
BENCHMARK(BM_OutlineWeldedText)->Unit(benchmark::kMicrosecond);

// The line break makes two lines of different length, so the box depends on more than one line.
void BM_MeasureText(benchmark::State& state) {
    DesignElement e = textElement("PELKOR Studio 2026-0042\nSecond line");
    for (auto _ : state) {
        benchmark::DoNotOptimize(Gcode::textBoxOrigin(e));
    }
}
BENCHMARK(BM_MeasureText)->Unit(benchmark::kMicrosecond);

// A freehand path of 10,000 points, rotated: its outline and its edges.
DesignElement largePath() {
    DesignElement e;
    e.type = "path";
    e.rotation = 30;
    std::vector<PointF> pts;
    for (int i = 0; i < 10000; ++i) {
        double t = i * 2 * std::numbers::pi / 10000;
        // The radius swings between 70 and 90 mm in 40 waves of 250 points each: it is 80 at i =
        // 0, close to 90 at i = 62 and 80 again at i = 125. The last point stops one step short of
        // the first, so no point is repeated.
        double r = 80 + 10 * std::sin(40 * t);
        pts.push_back(PointF{150 + r * std::cos(t), 100 + r * std::sin(t), {}, {}, {}, {}});
    }
    e.paths = std::vector<std::vector<PointF>>{pts};
    return e;
}

void BM_OutlineLargePath(benchmark::State& state) {
    DesignElement e = largePath();
    for (auto _ : state) {
        benchmark::DoNotOptimize(VectorOps::outline(e));
    }
}
BENCHMARK(BM_OutlineLargePath)->Unit(benchmark::kMicrosecond);

// Uses the same path as the outline benchmark, so the two times can be compared directly.
void BM_EdgesLargePath(benchmark::State& state) {
    DesignElement e = largePath();
    for (auto _ : state) {
        benchmark::DoNotOptimize(edgesOfElement(e));
    }
}
BENCHMARK(BM_EdgesLargePath)->Unit(benchmark::kMicrosecond);

// Hatching the 10,000-point shape and a hole at the emission's 0.35 mm interval.
void BM_HatchLargeShape(benchmark::State& state) {
    auto contours = VectorOps::outline(largePath());
    std::vector<std::vector<Point>> polygons{contours[0].pts};
    std::vector<Point> hole;
    for (int i = 0; i < 720; ++i) {
        double t = i * 2 * std::numbers::pi / 720;
        // The circle shares the centre that largePath draws around. Its radius of 30 against the
        // path's smallest 70 keeps the two contours 40 mm apart, so they never cross.
        hole.push_back({150 + 30 * std::cos(t), 100 + 30 * std::sin(t)});
    }
    polygons.push_back(hole);
    for (auto _ : state) {
        // At 0.35 mm, a shape about 180 mm across needs roughly 514 hatch rows, each tested
        // against both contours.
        benchmark::DoNotOptimize(VectorOps::hatchLines(polygons, 0.35));
    }
}
BENCHMARK(BM_HatchLargeShape)->Unit(benchmark::kMicrosecond);

void BM_CutTabs(benchmark::State& state) {
    auto contours = VectorOps::outline(largePath());
    std::vector<double> fractions;
    for (int i = 0; i < 8; ++i) {
        // Gives 0, 0.125 and so on to 0.875. Dividing by an integer 8 would make them all 0, and
        // 1.0 is left out because on a closed outline it is the same place as 0.
        fractions.push_back(i / 8.0);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(VectorOps::cutTabs(contours[0].pts, true, fractions, 0.5));
    }
}
BENCHMARK(BM_CutTabs)->Unit(benchmark::kMicrosecond);

}  // namespace
