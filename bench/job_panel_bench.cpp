// job_panel_bench.cpp - The outline frame's hull and one tick of the job panel's progress row.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench_workspace.h"
#include "desktop/model/job/job_panel.h"
#include "desktop/model/job/outline_hull.h"
#include "large_project.h"

namespace {

using namespace pelkor;

// 200,000 edge end points on a ring of wobbling radius (target: within 40 ms).
void BM_OutlineHull200k(benchmark::State& state) {
    std::vector<Point> points;
    points.reserve(200'000);
    for (int i = 0; i < 200'000; ++i) {
        const double a = i * 0.0001;
        const double r = 80 + 5 * std::sin(i * 0.37);
        points.push_back({150 + r * std::cos(a), 100 + r * std::sin(a)});
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(frameOutlineHull(points));
    }
}
BENCHMARK(BM_OutlineHull200k)->Unit(benchmark::kMillisecond);

// One redraw of the progress row of a running job (target: within 0.2 ms).
void BM_ProgressTick(benchmark::State& state) {
    bench::BenchWorkspace w(bench::largeProject(10));
    JobState job;
    job.startedAtMs = 1'000;
    job.remainMs = 65'000;
    job.execLenMm = 10;
    job.totalLenMm = 100;
    double now = 2'000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(jobPanelProgress(job, now, *w.store));
        now += 500;
    }
}
BENCHMARK(BM_ProgressTick)->Unit(benchmark::kMicrosecond);

}  // namespace
