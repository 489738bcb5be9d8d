// menu_bench.cpp - Refreshing every menu row's enabled and ticked state after a change.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_workspace.h"
#include "desktop/model/mac_commands.h"
#include "desktop/model/mac_file.h"
#include "desktop/model/mac_menu.h"
#include "desktop/model/mac_tools.h"
#include "large_project.h"

namespace {

using namespace pelkor;

// 2,000 elements, 500 selected; after a change of the selection every row's rules run again
// (titles stay: they follow only the language).
void BM_MenuStatesRefresh(benchmark::State& state) {
    bench::BenchWorkspace w(bench::largeProject(2000));
    MacMenu menu(*w.kv, *w.ws, 1440);
    MacFile file(w.executor, *w.kv, w.folder / "imports");
    MacTools tools(*w.ws, *w.arrange);
    MacCommands commands(MenuParts{*w.store, *w.ws, menu, file, *w.arrange, &tools});
    IdSet sel;
    for (int e = 0; e < 500; ++e) {
        sel.insert("el_" + std::to_string(e * 4));
    }
    w.ws->setSel(sel);
    for (auto _ : state) {
        benchmark::DoNotOptimize(commands.refresh(false));
    }
    state.counters["rows"] = static_cast<double>(commands.entries().size());
}
BENCHMARK(BM_MenuStatesRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace
