// library_bench.cpp - The first use of the design library: the asset decoded, both lists built.
#include <benchmark/benchmark.h>

#include "library/process_cases.h"

namespace {

using namespace pelkor;

// A fresh library over the shipped asset each time, as a process meets it on first use.
void BM_DesignLibraryFirstUse(benchmark::State& state) {
    for (auto _ : state) {
        const ProcessCases cases(designLibraryAsset);
        benchmark::DoNotOptimize(cases.caseList().size());
        benchmark::DoNotOptimize(cases.library().size());
    }
}
BENCHMARK(BM_DesignLibraryFirstUse)->Unit(benchmark::kMillisecond);

// A case's elements converted and stood on the bed.
void BM_DesignLibraryElementsForCase(benchmark::State& state) {
    const ProcessCases& cases = shippedProcessCases();
    const ProcessCaseItem item = *cases.caseItem("design-heart-mosaic");
    for (auto _ : state) {
        benchmark::DoNotOptimize(cases.elementsForCase(item));
    }
}
BENCHMARK(BM_DesignLibraryElementsForCase)->Unit(benchmark::kMicrosecond);

}  // namespace
