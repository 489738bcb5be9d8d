// gcode_bench.cpp - Estimate, check, simulation, retrace removal and cut order on long programs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "gcode/check/job_sim.h"
#include "gcode/check/program_check.h"
#include "gcode/check/run_time_estimate.h"
#include "gcode/emit/move_lines.h"
#include "gcode/order/cut_order.h"
#include "gcode/order/retrace_removal.h"

namespace {

using namespace pelkor;

// A vector job and a raster mixed: travels, short feed moves around circles, long hatch rows,
// comments, arcs and dwells.
std::vector<std::string> longProgram(std::size_t lineCount) {
    // A full shape takes 148 lines: a comment, a travel, 64 circle moves, 80 hatch moves, an arc
    // and an S0. One shape in fifty adds a dwell, so 100,000 lines hold about 676 shapes.
    std::vector<std::string> lines;
    lines.reserve(lineCount);
    lines.emplace_back("; PELKOR bench program");
    lines.emplace_back("G21");
    lines.emplace_back("G90");
    std::size_t shape = 0;
    while (lines.size() < lineCount) {
        // Shapes side by side on a grid, none on top of another.
        double cx = 20 + static_cast<double>(shape % 100) * 9.5;
        // The integer division picks the grid row before the cast: shape 250 lands in column 50 of
        // row 2, at cx 495 and cy 39. The 9.5 mm pitch leaves 1.5 mm between circles 8 mm wide.
        double cy = 20 + static_cast<double>(shape / 100) * 9.5;
        lines.push_back("; element " + std::to_string(shape));
        lines.push_back(Gcode::travelLine(cx + 4, cy));
        // Counting starts at 1 because the travel already stands at angle 0; k = 64 returns there
        // and closes the circle.
        for (int k = 1; k <= 64 && lines.size() < lineCount; ++k) {
            double a = k * 2 * 3.141592653589793 / 64;
            lines.push_back(Gcode::feedLine(600, 3000, cx + 4 * std::cos(a), cy + 4 * std::sin(a)));
        }
        for (int row = 0; row < 40 && lines.size() < lineCount; ++row) {
            double y = cy - 2 + row * 0.1;
            bool even = row % 2 == 0;
            // A move at power 0 reaches the start of the row, then the next line burns across 6
            // mm. Even rows run right and odd rows left, so the unpowered step between rows is
            // only 0.1 mm.
            lines.push_back(Gcode::feedLine(0, 6000, even ? cx - 3 : cx + 3, y));
            lines.push_back(Gcode::feedLine(400, 6000, even ? cx + 3 : cx - 3, y));
        }
        lines.push_back(Gcode::arcLine(500, 1200, cx + 4, cy, -4, 0));
        lines.emplace_back("S0");
        if (shape % 50 == 0) {
            lines.emplace_back("G4 P200");
        }
        ++shape;
    }
    // A hatch pass adds two lines per test of the count, and the arc, S0 and dwell are added
    // without a test, so the list can overrun. The cut makes its length exactly the count that the
    // item rate is based on.
    lines.resize(lineCount);
    return lines;
}

void BM_ExecTimeline(benchmark::State& state) {
    const std::vector<std::string> program = longProgram(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        ExecTimeline timeline = buildExecTimeline(program);
        benchmark::DoNotOptimize(timeline.cum.data());
    }
    // Items are program lines, so similar rates at both sizes mean that the time grows in step
    // with the length.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ExecTimeline)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_RemoveRetraces(benchmark::State& state) {
    const std::vector<std::string> program = longProgram(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::vector<std::string> out = Gcode::removeRetraces(program, 0.05);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RemoveRetraces)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// A photo raster: rows 0.1 mm apart across 200 mm, runs of 0.5 mm at changing power, every
// row started by a travel and ended by "S0".
std::vector<std::string> rasterProgram(std::size_t lineCount) {
    std::vector<std::string> lines;
    lines.reserve(lineCount);
    lines.emplace_back("; PELKOR bench raster");
    lines.emplace_back("G21");
    lines.emplace_back("G90");
    lines.emplace_back("M4 S0");
    std::size_t row = 0;
    while (lines.size() < lineCount) {
        // A full row takes 402 lines, so a million lines reach row 2,487 at y 258.7. The remainder
        // keeps y below 310 for longer programs.
        double y = 10 + static_cast<double>(row % 3000) * 0.1;
        bool even = row % 2 == 0;
        // Even rows end at 210, where odd rows begin, and the reverse, so this travel is a 0.1 mm
        // step except where y wraps.
        lines.push_back(Gcode::travelLine(even ? 10 : 210, y));
        for (int k = 1; k <= 400 && lines.size() < lineCount; ++k) {
            double x = even ? 10 + k * 0.5 : 210 - k * 0.5;
            // Power stays within 0 to 999 and differs between neighbouring runs of a row, so none
            // can be joined as equal: row 0 climbs 13, 26 and so on to 988 at k = 76, then drops
            // to 1.
            int power = static_cast<int>((row * 7 + static_cast<std::size_t>(k) * 13) % 1000);
            lines.push_back(Gcode::feedLine(power, 6000, x, y));
        }
        lines.emplace_back("S0");
        ++row;
    }
    lines.resize(lineCount);
    return lines;
}

void BM_CheckRaster(benchmark::State& state) {
    const std::vector<std::string> program =
        rasterProgram(static_cast<std::size_t>(state.range(0)));
    const SimMotionLimits limits = DeviceProfile{}.simMotionLimits();
    for (auto _ : state) {
        Gcode::CheckResult result = Gcode::check(program, limits);
        benchmark::DoNotOptimize(result.estimateMs);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CheckRaster)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_OutOfBedRaster(benchmark::State& state) {
    const std::vector<std::string> program =
        rasterProgram(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // At this line count x stays within 10 to 210 and y below 260, so no move passes 400 and
        // the search has no early hit to stop at.
        Gcode::OutOfBedPoint point = Gcode::firstOutOfBedPoint(program, 400, 400);
        benchmark::DoNotOptimize(point);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OutOfBedRaster)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_SimulateRaster(benchmark::State& state) {
    const std::vector<std::string> program =
        rasterProgram(static_cast<std::size_t>(state.range(0)));
    const SimMotionLimits limits = DeviceProfile{}.simMotionLimits();
    for (auto _ : state) {
        JobSim::Packed packed = JobSim::simulate(program, limits);
        benchmark::DoNotOptimize(packed.totalDt);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SimulateRaster)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// `count` elements scattered at the density of 5,000 on a 400 × 400 mm bed (the bed grows
// with the count): rectangles, ellipses and small polylines, a tenth of them frames around
// their neighbours.
std::vector<DesignElement> scatteredElements(std::size_t count) {
    // The fixed seed gives the same elements on each run, which keeps timings comparable.
    std::mt19937 random(42);
    // The area grows in proportion to the count: 5,000 elements give a side of 400 mm, 50,000
    // about 1,265 mm.
    const double side = 400 * std::sqrt(static_cast<double>(count) / 5000);
    std::uniform_real_distribution<double> place(0, side - 10);
    std::uniform_real_distribution<double> size(1, 8);
    std::vector<DesignElement> elements;
    elements.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        DesignElement e;
        e.id = "el_" + std::to_string(i);
        e.x = place(random);
        e.y = place(random);
        e.w = size(random);
        e.h = size(random);
        e.mode = "cut";
        switch (i % 3) {
            case 0:
                e.type = "rect";
                break;
            case 1:
                e.type = "ellipse";
                break;
            default: {
                e.type = "polyline";
                std::vector<PointF> points;
                for (int k = 0; k < 6; ++k) {
                    points.push_back(PointF{e.x + k * 1.0, e.y + (k % 2) * 2.0, {}, {}, {}, {}});
                }
                e.points = std::move(points);
            }
        }
        // Elements 0, 10, 20 and so on become 18 mm squares, whatever the switch chose. With one
        // element to about 32 mm², such a square covers the origins of about ten, which gives
        // innerFirst nesting to resolve.
        if (i % 10 == 0) {
            // A frame around the previous element.
            e.type = "rect";
            e.x -= 5;
            e.y -= 5;
            e.w = 18;
            e.h = 18;
        }
        elements.push_back(std::move(e));
    }
    return elements;
}

void BM_CutOrder(benchmark::State& state) {
    const std::vector<DesignElement> elements =
        scatteredElements(static_cast<std::size_t>(state.range(0)));
    Gcode::CutOptimize options;
    options.reduceTravel = true;
    options.reduceTurns = state.range(1) != 0;
    options.innerFirst = true;
    for (auto _ : state) {
        // The writer hands its list over; copying 1 kB records is not the ordering's cost.
        state.PauseTiming();
        // The ordering takes its list by move, so each iteration needs a fresh copy.
        std::vector<DesignElement> input = elements;
        state.ResumeTiming();
        std::vector<DesignElement> ordered = Gcode::orderGroupElements(std::move(input), options);
        benchmark::DoNotOptimize(ordered.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CutOrder)
    ->Args({5'000, 0})
    ->Args({5'000, 1})
    ->Args({50'000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
