// platform_bench.cpp - Writing the application state to the key-value store; executor overhead.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/key_value_store.h"
#include "platform/virtual_executor.h"

namespace {

std::filesystem::path freshStoreFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pelkor-bench-XXXXXX").string();
    return std::filesystem::path(mkdtemp(pattern.data())) / "store.sqlite3";
}

// One save of an application state of the given size, as the debounced persistence does it.
void BM_KeyValueStoreWriteState(benchmark::State& state) {
    auto file = freshStoreFile();
    {
        pelkor::KeyValueStore store(file);
        std::string value(static_cast<std::size_t>(state.range(0)), '{');
        for (auto _ : state) {
            store.setString("pelkor.native.ios.v22", value);
        }
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    }
    std::filesystem::remove_all(file.parent_path());
}
BENCHMARK(BM_KeyValueStoreWriteState)
    ->Arg(64 << 10)
    ->Arg(4 << 20)
    ->Arg(32 << 20)
    ->Unit(benchmark::kMillisecond);

void BM_KeyValueStoreReadSetting(benchmark::State& state) {
    auto file = freshStoreFile();
    {
        pelkor::KeyValueStore store(file);
        store.setDouble("mac.zoom", 1.5);
        for (auto _ : state) {
            benchmark::DoNotOptimize(store.getDouble("mac.zoom"));
        }
    }
    std::filesystem::remove_all(file.parent_path());
}
BENCHMARK(BM_KeyValueStoreReadSetting);

// Opening a store whose state value is of the given size, checked whole: for writing where it
// lies, and read only, which reads a private copy of the file (and its log) made first.
void openStoreOfSize(benchmark::State& state, pelkor::KeyValueStore::Access access) {
    auto file = freshStoreFile();
    {
        pelkor::KeyValueStore store(file);
        store.setString("pelkor.native.ios.v22",
                        std::string(static_cast<std::size_t>(state.range(0)), '{'));
    }
    for (auto _ : state) {
        pelkor::KeyValueStore store(file, access);
        benchmark::DoNotOptimize(store.valueSize("pelkor.native.ios.v22"));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    std::filesystem::remove_all(file.parent_path());
}
void BM_KeyValueStoreOpenForWriting(benchmark::State& state) {
    openStoreOfSize(state, pelkor::KeyValueStore::Access::ReadWrite);
}
void BM_KeyValueStoreOpenReadOnly(benchmark::State& state) {
    openStoreOfSize(state, pelkor::KeyValueStore::Access::ReadOnly);
}
BENCHMARK(BM_KeyValueStoreOpenForWriting)
    ->Arg(32 << 20)
    ->Arg(200 << 20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyValueStoreOpenReadOnly)
    ->Arg(32 << 20)
    ->Arg(200 << 20)
    ->Unit(benchmark::kMillisecond);

void BM_ExecutorPostAndRun(benchmark::State& state) {
    pelkor::VirtualExecutor executor;
    int counter = 0;
    for (auto _ : state) {
        executor.post([&counter] { ++counter; });
        executor.runReady();
    }
    benchmark::DoNotOptimize(counter);
}
BENCHMARK(BM_ExecutorPostAndRun);

}  // namespace
