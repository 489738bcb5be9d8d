// model_bench.cpp - Encoding and decoding a large application state; adapting a long program.
#include <benchmark/benchmark.h>

#include <string>

#include "model/app/app_state.h"
#include "model/device/device_profile.h"
#include "model/text/json_record.h"

namespace {

using namespace pelkor;

// `projects` projects of 100 elements each: polylines of 50 points and some text.
AppState largeState(int projects) {
    AppState state;
    for (int p = 0; p < projects; ++p) {
        Project project;
        for (int e = 0; e < 100; ++e) {
            DesignElement element;
            // Elements 0, 4, 8 and so on up to 96 are text, so each project has 25 texts and 75
            // polylines. The 50 points are given to the text elements as well.
            element.type = e % 4 == 0 ? "text" : "polyline";
            element.text = "Serial 0001";
            std::vector<PointF> points;
            for (int i = 0; i < 50; ++i) {
                PointF point;
                // Steps of 1.25 and 0.75 keep each coordinate a multiple of 0.25, which a double
                // holds exactly. Point 4 of element 2 in project 1 is (7, 2).
                point.x = i * 1.25 + e;
                point.y = i * 0.75 - p;
                points.push_back(point);
            }
            element.points = std::move(points);
            project.elements.push_back(std::move(element));
        }
        state.projects.push_back(std::move(project));
    }
    // The log has 200 lines whatever `projects` is, so it weighs more in the small state than in
    // the large one.
    for (int i = 0; i < 200; ++i) {
        state.consoleLog.push_back("> G1 X" + std::to_string(i) + " Y10 S500 F1200");
    }
    return state;
}

void BM_EncodeAppState(benchmark::State& state) {
    // Built once before the loop, so that only the encoding is timed.
    const AppState app = largeState(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::optional<std::string> text = encodeJsonText(app);
        bytes = text->size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_EncodeAppState)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_DecodeAppState(benchmark::State& state) {
    const std::string text = *encodeJsonText(largeState(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        // The decoded state is destroyed at the end of each pass, so the time includes freeing it
        // as well as building it.
        std::optional<AppState> app = decodeJsonText<AppState>(text);
        benchmark::DoNotOptimize(app);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeAppState)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond);

// A raster-sized program on a machine with its origin top right and S written on change.
void BM_AdaptProgram(benchmark::State& state) {
    std::vector<std::string> lines = {"; PELKOR Studio export", "G21", "G90", "M4"};
    for (int i = 0; i < 100000; ++i) {
        lines.push_back("G1 X" + std::to_string(i % 400) + ".125 Y" + std::to_string(i / 400) +
                        ".5 S" + std::to_string(i % 7 * 100) + " F3000");
    }
    lines.push_back("G0 X0.000 Y0.000 S0");
    lines.push_back("; end");
    DeviceProfile profile;
    profile.origin = 1;
    profile.sEvery = false;
    profile.startG = "M8";
    for (auto _ : state) {
        std::vector<std::string> adapted = profile.adaptProgram(lines, 400, 400);
        benchmark::DoNotOptimize(adapted);
    }
    // An item is one line of the input program: 4 at the head, 100,000 moves and 2 at the end, so
    // 100,006 a pass.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
}
BENCHMARK(BM_AdaptProgram)->Unit(benchmark::kMillisecond);

}  // namespace
