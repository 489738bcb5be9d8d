// gcode_bench.cpp - The run-time estimate of a long program, retrace removal and the cut order.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "gcode/move_lines.h"
#include "gcode/retrace_removal.h"
#include "gcode/run_time_estimate.h"

namespace {

using namespace pelkor;

// A vector job and a raster mixed: travels, short feed moves around circles, long hatch rows,
// comments, arcs and dwells.
std::vector<std::string> longProgram(std::size_t lineCount) {
    std::vector<std::string> lines;
    lines.reserve(lineCount);
    lines.emplace_back("; PELKOR bench program");
    lines.emplace_back("G21");
    lines.emplace_back("G90");
    std::size_t shape = 0;
    while (lines.size() < lineCount) {
        // Shapes side by side on a grid, none on top of another.
        double cx = 20 + static_cast<double>(shape % 100) * 9.5;
        double cy = 20 + static_cast<double>(shape / 100) * 9.5;
        lines.push_back("; element " + std::to_string(shape));
        lines.push_back(Gcode::travelLine(cx + 4, cy));
        for (int k = 1; k <= 64 && lines.size() < lineCount; ++k) {
            double a = k * 2 * 3.141592653589793 / 64;
            lines.push_back(Gcode::feedLine(600, 3000, cx + 4 * std::cos(a), cy + 4 * std::sin(a)));
        }
        for (int row = 0; row < 40 && lines.size() < lineCount; ++row) {
            double y = cy - 2 + row * 0.1;
            bool even = row % 2 == 0;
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
    lines.resize(lineCount);
    return lines;
}

void BM_ExecTimeline(benchmark::State& state) {
    const std::vector<std::string> program = longProgram(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        ExecTimeline timeline = buildExecTimeline(program);
        benchmark::DoNotOptimize(timeline.cum.data());
    }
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

}  // namespace
