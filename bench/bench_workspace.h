// bench_workspace.h - A desktop workspace over a store holding one project, in a temporary
// folder, for the benchmarks.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/app_store.h"
#include "app/job_runner.h"
#include "app/template_design_library.h"
#include "app/unavailable_services.h"
#include "desktop/model/bars/mac_arrange.h"
#include "desktop/model/shell/launch_arguments.h"
#include "desktop/model/workspace/mac_ws.h"
#include "platform/key_value_store.h"
#include "platform/virtual_executor.h"

namespace pelkor::bench {

struct BenchWorkspace {
    explicit BenchWorkspace(Project project) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "pelkor-bench-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        kv = std::make_unique<KeyValueStore>(folder / "store.sqlite3");
        AppStoreServices services;
        services.designs = &designs;
        services.makeJobRunner = [](AppStore&) { return std::make_unique<UnavailableJobRunner>(); };
        services.dataDir = folder;
        store = std::make_unique<AppStore>(executor, *kv, services);
        AppState state;
        state.projects.push_back(std::move(project));
        store->replaceState(std::move(state));
        arrange = std::make_unique<MacArrange>(*kv);
        ws = std::make_unique<MacWS>(*kv, LaunchArguments(), *arrange);
        ws->setStore(store.get());
    }
    ~BenchWorkspace() {
        ws->setStore(nullptr);
        ws.reset();
        store.reset();
        executor.runReady();
        kv.reset();
        std::filesystem::remove_all(folder);
    }
    BenchWorkspace(const BenchWorkspace&) = delete;
    BenchWorkspace& operator=(const BenchWorkspace&) = delete;

    std::filesystem::path folder;
    VirtualExecutor executor;
    TemplateDesignLibrary designs;
    std::unique_ptr<KeyValueStore> kv;
    std::unique_ptr<AppStore> store;
    std::unique_ptr<MacArrange> arrange;
    std::unique_ptr<MacWS> ws;
};

}  // namespace pelkor::bench
