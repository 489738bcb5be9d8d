// bench_workspace.h - A desktop workspace over a store holding one project, in a temporary
// folder, for the benchmarks.
#pragma once

#include <memory>

#include "bench_store.h"
#include "desktop/model/bars/mac_arrange.h"
#include "desktop/model/shell/launch_arguments.h"
#include "desktop/model/workspace/mac_ws.h"

namespace pelkor::bench {

struct BenchWorkspace : BenchStore {
    explicit BenchWorkspace(Project project) : BenchStore(stateOf(std::move(project))) {
        arrange = std::make_unique<MacArrange>(*kv);
        ws = std::make_unique<MacWS>(*kv, LaunchArguments(), *arrange);
        ws->setStore(store.get());
    }
    ~BenchWorkspace() {
        ws->setStore(nullptr);
        ws.reset();
    }

    std::unique_ptr<MacArrange> arrange;
    std::unique_ptr<MacWS> ws;

  private:
    static AppState stateOf(Project project) {
        AppState state;
        state.projects.push_back(std::move(project));
        return state;
    }
};

}  // namespace pelkor::bench
