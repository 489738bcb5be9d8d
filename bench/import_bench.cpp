// import_bench.cpp - Reading SVG files of 2 MiB, whatever they hold, and a large backup.
#include <benchmark/benchmark.h>

#include <string>

#include "app/backup_file.h"
#include "app/svg_path_data.h"
#include "app/svg_reader.h"
#include "model/text/json_record.h"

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
