// state_snapshot.h - A copy of the application state taken for saving, cheap to take.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/store/kept_settings.h"
#include "app/store/project_order.h"
#include "model/app/app_state.h"

namespace pelkor {

// `state` holds everything but the projects (its `projects` stays empty); `projects` shares
// the store's immutable projects. Taking one copies the small lists, never a project.
struct StateSnapshot {
    AppState state;
    ProjectList projects;
    // The settings the key-value store has not written: a state kept aside keeps them too.
    std::vector<KeptSetting> settings;
};

// The JSON text of the whole state, the same bytes as the state with its projects would give;
// or nothing and the failure in `error` ("non-finite number at projects[0].elements[3].w").
// Each project's size is added to `projectBytes` when given.
std::optional<std::string> encodeSnapshot(const StateSnapshot& snapshot,
                                          std::string* error = nullptr,
                                          std::vector<std::uint64_t>* projectBytes = nullptr);

}  // namespace pelkor
