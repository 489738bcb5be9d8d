// writer_bench.cpp - Whole programs from a large vector design, and photo rasters.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gcode/emit/photo_raster.h"
#include "gcode/emit/program_writer.h"
#include "platform/ids.h"
#include "platform/key_value_store.h"
#include "platform/paths.h"

namespace {

using namespace pelkor;

// A store of its own in the private temporary folder, removed afterwards.
struct BenchStore {
    // Declared before `store`, because members are initialised in declaration order and `store`
    // opens this path.
    std::filesystem::path file = privateTempDir() / (makeId("writer_bench") + ".sqlite3");
    KeyValueStore store{file};
    ~BenchStore() {
        std::error_code ec;
        // The `error_code` overload reports a failed removal in `ec`, which is ignored, so the
        // destructor does not throw for it.
        std::filesystem::remove(file, ec);
    }
};

PointF pf(double x, double y) {
    return PointF{x, y, {}, {}, {}, {}};
}

// 2,000 elements on a 40 × 50 grid: rectangles (every third filled), circles, ellipses,
// polylines, paths and texts.
Project vectorDesign() {
    Project p;
    p.name = "bench";
    p.bedW = 400;
    p.bedH = 500;
    for (int i = 0; i < 2000; ++i) {
        DesignElement e;
        // Integer division picks the row: i = 85 gives column 5 and row 2, so x = 50 and y = 20.
        // The last, i = 1999, gives 390 and 490, so the 10-unit cells exactly fill the 400 × 500
        // bed.
        double x = (i % 40) * 10.0, y = (i / 40) * 10.0;
        e.x = x + 1;
        e.y = y + 1;
        e.w = 8;
        e.h = 6;
        switch (i % 6) {
            case 0:
                e.type = "rect";
                e.fill = i % 3 == 0;
                break;
            case 1:
                e.type = "ellipse";
                // As high as it is wide, which makes this ellipse the circle; case 2 keeps 8 × 6
                // and is turned instead.
                e.h = 8;
                break;
            case 2:
                e.type = "ellipse";
                e.rotation = 30;
                break;
            case 3:
                e.type = "polyline";
                // The points are bed coordinates counted from the cell's corner `x`, `y`, not
                // offsets from `e.x`, `e.y`.
                e.points =
                    std::vector<PointF>{pf(x + 1, y + 1), pf(x + 9, y + 2), pf(x + 5, y + 9)};
                break;
            case 4:
                e.type = "path";
                e.paths = std::vector<std::vector<PointF>>{
                    {pf(x + 1, y + 1), pf(x + 9, y + 1), pf(x + 9, y + 9), pf(x + 1, y + 9)}};
                break;
            default:
                e.type = "text";
                e.text = "Ab";
                e.fontSize = 6;
                break;
        }
        // Six kinds is an even number, so parity ties the mode to the kind: rectangles, turned
        // ellipses and paths engrave; circles, polylines and texts cut.
        e.mode = i % 2 == 0 ? "engrave" : "cut";
        p.elements.push_back(std::move(e));
    }
    return p;
}

void BM_GenerateVectorDesign(benchmark::State& state) {
    // Store and design are built once, before the loop, so their cost stays out of the timing.
    BenchStore s;
    Project project = vectorDesign();
    ProcessParams params;
    std::size_t lines = 0;
    for (auto _ : state) {
        std::vector<std::string> program = Gcode::generate(s.store, project, params, 1000, "M4", "",
                                                           "", {}, Gcode::CutOptimize::defaults());
        lines = program.size();
        benchmark::DoNotOptimize(program);
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_GenerateVectorDesign)->Unit(benchmark::kMillisecond);

// A 100 × 100 mm photo at a pitch of 1/range(0) mm: a left-to-right gradient with noise-free
// rows, so every row burns.
void BM_PhotoRaster(benchmark::State& state) {
    BenchStore s;
    const int n = static_cast<int>(state.range(0));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            // Row by row, the tone climbs 7 a column and wraps at 256: in row 0, column 36 holds
            // 252 and column 37 holds 3. Each further row starts one tone higher.
            bytes[static_cast<std::size_t>(r) * static_cast<std::size_t>(n) +
                  static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((c * 7 + r) % 256);
        }
    }
    GreyBitmap grid(n, n, std::move(bytes));
    DesignElement e;
    e.type = "image";
    e.src = "bench.png";
    e.x = 10;
    e.y = 10;
    e.w = 100;
    e.h = 100;
    Gcode::PhotoRaster::RasterInput in;
    in.outlineS = 500;
    in.feed = 6000;
    in.rasterS = 1000;
    in.powerPercent = 50;
    // The same four numbers as the element's x, y, w and h above; change them together.
    in.box = {10, 10, 100, 100};
    in.overscan = 2;
    in.bedW = 400;
    in.bedH = 400;
    // Only a pointer is stored, so `grid` has to outlive every `emit` call below.
    in.grid = &grid;
    in.bidirectional = state.range(1) != 0;
    std::size_t lines = 0;
    for (auto _ : state) {
        std::vector<std::string> out = Gcode::PhotoRaster::emit(s.store, e, in);
        lines = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["lines"] = static_cast<double>(lines);
    // Counts samples, n × n an iteration, so the rates of the two grid sizes can be compared
    // directly.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n) * n);
}
// The first argument is the grid's side, the second turns `bidirectional` on. The first two runs
// differ only in direction; the third has four times the samples of the first.
BENCHMARK(BM_PhotoRaster)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({2000, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
