// bench_store.h - A store on a real key-value store in a temporary folder, for the benchmarks.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/services/device_session.h"
#include "app/services/job_runner.h"
#include "app/services/template_design_library.h"
#include "app/services/unavailable_services.h"
#include "app/store/app_store.h"
#include "platform/key_value_store.h"
#include "platform/virtual_executor.h"

namespace pelkor::bench {

struct BenchStore {
    // A limit of 0 keeps the store's own limit of the saved state. Without `makeDeviceSession`
    // the store has no device session.
    explicit BenchStore(
        AppState state, std::uint64_t maxStateBytes = 0,
        std::function<std::unique_ptr<DeviceSession>(AppStore&)> makeDeviceSession = nullptr) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "pelkor-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        kv = std::make_unique<KeyValueStore>(folder / "store.sqlite3");
        AppStoreServices services;
        services.designs = &designs;
        services.makeJobRunner = [](AppStore&) { return std::make_unique<UnavailableJobRunner>(); };
        services.dataDir = folder;
        services.maxStateBytes = maxStateBytes;
        services.makeDeviceSession = std::move(makeDeviceSession);
        store = std::make_unique<AppStore>(executor, *kv, services);
        store->replaceState(std::move(state));
    }
    ~BenchStore() {
        store.reset();
        executor.runReady();
        kv.reset();
        std::filesystem::remove_all(folder);
    }
    BenchStore(const BenchStore&) = delete;
    BenchStore& operator=(const BenchStore&) = delete;

    std::filesystem::path folder;
    VirtualExecutor executor;
    TemplateDesignLibrary designs;
    std::unique_ptr<KeyValueStore> kv;
    std::unique_ptr<AppStore> store;
};

}  // namespace pelkor::bench
