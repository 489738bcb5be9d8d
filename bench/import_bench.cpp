// import_bench.cpp - Reading SVG files of 2 MiB, whatever they hold, a drawing's import as the
// main thread sees it, and a large backup.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <optional>
#include <string>
#include <thread>

#include "app/files/backup_file.h"
#include "app/import/svg_import.h"
#include "app/import/svg_path_data.h"
#include "app/import/svg_reader.h"
#include "app/store/app_store.h"
#include "bench_store.h"
#include "model/text/json_record.h"
#include "platform/files.h"

namespace {

using namespace pelkor;

constexpr std::size_t kFileSize = 2 * 1024 * 1024 - 1024;

std::string repeatToSize(std::string head, const std::string& piece, const std::string& tail = "") {
    while (head.size() + piece.size() + tail.size() <= kFileSize) {
        head += piece;
    }
    return head + tail;
}

// A drawing as editors write it: 300 paths of small relative curves with an arc and a close,
// some shapes, and styles and groups between them.
std::string drawing() {
    std::string path =
        R"svg(<g transform="translate(4 5)"><path style="fill:none;stroke:#000;stroke-width:0.2" d="M 12.5,40.25 )svg";
    while (path.size() < 6900) {
        path += "c 1.2,0.4 2.1,1.3 3,2 s 1.5,1 2.5,-0.5 ";
    }
    path += R"(a 5,5 0 0 1 -10,0 z"/></g>)"
            "\n";
    std::string svg =
        R"(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" width="300mm" height="200mm" viewBox="0 0 300 200">)";
    for (int i = 0; i < 40; ++i) {
        svg += R"(<rect x="10" y="10" width="30" height="20" rx="2" style="fill:none"/>)"
               R"(<circle cx="50" cy="50" r="12"/>)"
               R"(<polyline points="1,1 5,9 12,3 20,8 31,2"/>)"
               "\n";
    }
    return repeatToSize(svg, path, "</svg>");
}

void BM_SvgDrawing(benchmark::State& state) {
    const std::string svg = drawing();
    std::size_t elements = 0;
    for (auto _ : state) {
        elements = svgToElements(svg, 300, 200).size();
        benchmark::DoNotOptimize(elements);
    }
    state.counters["elements"] = static_cast<double>(elements);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * svg.size()));
}
BENCHMARK(BM_SvgDrawing)->Unit(benchmark::kMillisecond);

// Tags no pattern completes, so every scanner walks the whole file.
void BM_SvgNothingMatches(benchmark::State& state) {
    const std::string svg =
        repeatToSize("<svg>",
                     R"(<g id="layer"><rect x="1" y="2" width="3"/><circle cx="1" cy="2"/>)"
                     R"(<polyline points=""/><path id="p"/></g>)",
                     "</svg>");
    for (auto _ : state) {
        benchmark::DoNotOptimize(svgToElements(svg, 300, 200));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * svg.size()));
}
BENCHMARK(BM_SvgNothingMatches)->Unit(benchmark::kMillisecond);

// Tags that never close: a backtracking regex engine would try each start against the rest
// of the file.
void BM_SvgUnclosedTags(benchmark::State& state) {
    const std::string svg = repeatToSize("", "<rect x=1 y=2 <path <polyline points='1 2 <circle ");
    for (auto _ : state) {
        benchmark::DoNotOptimize(svgToElements(svg, 300, 200));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * svg.size()));
}
BENCHMARK(BM_SvgUnclosedTags)->Unit(benchmark::kMillisecond);

// Path tags whose data closes but whose tag never does: each tag's end is the same far ">".
void BM_SvgUnclosedPathTags(benchmark::State& state) {
    const std::string svg = repeatToSize("", R"(<path d="z")", R"(><path d="M1 2 L4 6"/>)");
    for (auto _ : state) {
        benchmark::DoNotOptimize(svgToElements(svg, 300, 200));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * svg.size()));
}
BENCHMARK(BM_SvgUnclosedPathTags)->Unit(benchmark::kMillisecond);

// One path of 2 MiB of straight lines.
void BM_SvgPathDataLines(benchmark::State& state) {
    const std::string d = repeatToSize("M0 0", " l1.5 -0.25");
    for (auto _ : state) {
        benchmark::DoNotOptimize(parseSvgPathData(d));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * d.size()));
}
BENCHMARK(BM_SvgPathDataLines)->Unit(benchmark::kMillisecond);

// ---- A drawing's import

constexpr std::size_t kDrawingBytes = 74 * 1024;

// A drawing as an illustration program exports it, of about 74 KB: a page of closed outlines
// (leaves, blobs, lettering strokes) of absolute cubic curves with three decimals, each in its
// own styled group, between a frame, a few circles and a polyline.
std::string illustration() {
    std::uint32_t seed = 86;
    auto next = [&seed](double low, double high) {
        seed = seed * 1664525u + 1013904223u;
        return low + (high - low) * static_cast<double>(seed >> 8) / double(1u << 24);
    };
    auto number = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", v);
        return std::string(text);
    };
    std::string svg =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="no"?>)"
        "\n"
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="300mm" height="200mm" viewBox="0 0 300 200" version="1.1">)"
        "\n"
        R"(<rect x="2" y="2" width="296" height="196" style="fill:none;stroke:#000;stroke-width:0.3"/>)"
        "\n";
    for (int i = 0; i < 6; ++i) {
        svg += R"(<circle cx=")" + number(next(20, 280)) + R"(" cy=")" + number(next(20, 180)) +
               R"(" r=")" + number(next(3, 12)) + R"(" style="fill:none;stroke:#000"/>)" + "\n";
    }
    int id = 0;
    const std::string tail = "</svg>\n";
    while (svg.size() + tail.size() < kDrawingBytes - 700) {
        const double cx = next(30, 270);
        const double cy = next(30, 170);
        const double r = next(20, 60);
        const int spans = 8 + static_cast<int>(next(0, 8));
        std::string path =
            R"(<g id="g)" + std::to_string(++id) +
            R"svg(" transform="translate(0,0)"><path style="fill:none;stroke:#1a1a1a;stroke-width:0.264583" d="M )svg";
        double angle = 0;
        auto at = [&](double a, double radius) {
            return number(cx + radius * std::cos(a)) + "," + number(cy + radius * std::sin(a));
        };
        const double step = 2 * std::numbers::pi / spans;
        path += at(0, r);
        for (int k = 0; k < spans; ++k) {
            const double wobble = r * next(0.7, 1.1);
            path += " C " + at(angle + step / 3, wobble) + " " + at(angle + 2 * step / 3, wobble) +
                    " " + at(angle + step, k + 1 == spans ? r : r * next(0.8, 1.0));
            angle += step;
        }
        path += R"( Z" id="path)" + std::to_string(id) + R"("/></g>)" + "\n";
        svg += path;
    }
    svg +=
        R"(<polyline points="10,190 60,170 110,185 160,165 210,182 260,168 290,188" style="fill:none;stroke:#000"/>)";
    svg += "\n" + tail;
    return svg;
}

// A store with an empty library, and the drawing as a file in its folder.
struct DrawingStore : bench::BenchStore {
    DrawingStore() : BenchStore(emptyLibrary()), file(folder / "drawing.svg") {
        writeFileAtomically(file, illustration());
    }

    std::filesystem::path file;

  private:
    static AppState emptyLibrary() {
        AppState state;
        state.onboardingDone = true;
        return state;
    }
};

// The longest turn the main thread takes while a picked 74 KB drawing is imported: reading,
// parsing and measuring run on a worker, and the polls between the turns stand for the event
// loop's idle time.
void BM_SvgImportLongestMainThreadTurn(benchmark::State& state) {
    DrawingStore d;
    using Clock = std::chrono::steady_clock;
    std::size_t elements = 0;
    for (auto _ : state) {
        std::optional<bool> result;
        Clock::time_point start = Clock::now();
        d.store->importPickedFile(d.file, false, [&result](bool ok) { result = ok; });
        d.executor.runReady();
        Clock::duration longest = Clock::now() - start;
        const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(60);
        while (!result && Clock::now() < giveUp) {
            start = Clock::now();
            if (d.executor.runReady() > 0) {
                longest = std::max(longest, Clock::now() - start);
                continue;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        state.SetIterationTime(std::chrono::duration<double>(longest).count());
        if (!result || !*result) {
            state.SkipWithError("the drawing was not imported");
            break;
        }
        elements = d.store->activeProject()->elements.size();
        state.PauseTiming();
        d.store->deleteProject(d.store->activeProject()->id);
        d.executor.runReady();
        state.ResumeTiming();
    }
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(d.file));
    state.counters["elements"] = static_cast<double>(elements);
}
BENCHMARK(BM_SvgImportLongestMainThreadTurn)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// The worker's share of that import: decoding, reading the shapes, flipping them upright and
// bounding their size.
void BM_SvgImportOnTheWorker(benchmark::State& state) {
    const std::string svg = illustration();
    SvgImport drawing;
    for (auto _ : state) {
        drawing = readSvgImport(svg, 300, 200);
        benchmark::DoNotOptimize(drawing);
    }
    state.counters["elements"] = static_cast<double>(drawing.elements.size());
    state.counters["design_bytes_bound"] = static_cast<double>(drawing.designBytes);
}
BENCHMARK(BM_SvgImportOnTheWorker)->Unit(benchmark::kMillisecond);

// The bound alone, beside what encoding the design to measure it would cost.
void BM_SvgDesignSize(benchmark::State& state) {
    const std::vector<DesignElement> elements = readSvgImport(illustration(), 300, 200).elements;
    const bool encode = state.range(0) != 0;
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        bytes = encode ? encodeJsonText(elements)->size() : designBytes(elements, UINT64_MAX);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SvgDesignSize)->Arg(0)->Arg(1)->ArgName("encoded")->Unit(benchmark::kMillisecond);

// A backup list of projects of almost 8 MiB.
void BM_ReadBackup(benchmark::State& state) {
    std::vector<Project> projects;
    std::size_t size = 0;
    while (size < kMaxBackupBytes - 200'000) {
        Project project;
        for (int e = 0; e < 40; ++e) {
            DesignElement element;
            element.type = "polyline";
            std::vector<PointF> points(12);
            for (int i = 0; i < 12; ++i) {
                points[static_cast<std::size_t>(i)].x = i * 1.25 + e;
                points[static_cast<std::size_t>(i)].y = i * 0.75;
            }
            element.points = points;
            project.elements.push_back(element);
        }
        projects.push_back(project);
        size += encodeJsonText(project)->size() + 1;
    }
    const std::string data = *encodeJsonText(projects);
    for (auto _ : state) {
        benchmark::DoNotOptimize(readBackup(data));
    }
    state.counters["projects"] = static_cast<double>(projects.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_ReadBackup)->Unit(benchmark::kMillisecond);

}  // namespace
