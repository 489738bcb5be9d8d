// app_state.h - Everything the application keeps between runs, as one value.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/app/app_message.h"
#include "model/app/job_checkpoint.h"
#include "model/app/job_history_item.h"
#include "model/app/job_state.h"
#include "model/app/kept_back.h"
#include "model/app/profile.h"
#include "model/app/settings.h"
#include "model/design/process_params.h"
#include "model/design/project.h"
#include "model/design/project_category.h"
#include "model/device/bound_device.h"
#include "model/device/device_state.h"
#include "model/text/json_path.h"

namespace pelkor {

// The key of the stored state in the key-value store.
inline constexpr const char* kAppStateKey = "pelkor.native.ios.v22";

// Decoded tolerantly: a missing or null key keeps its default, so a state of an older version
// still loads, while a member that fails by its own discipline fails the whole read. Limits on
// the lists are the store's business.
struct AppState {
    bool onboardingDone = false;
    Settings settings;
    Profile profile;
    DeviceState device;
    std::vector<Project> projects;
    std::vector<ProjectCategory> categories{ProjectCategory::builtInDefault()};
    std::string selectedCategoryId = "all";  // "all" or a category id
    std::optional<std::string> activeProjectId;
    std::string activePresetId = "oak-3mm";
    std::optional<ProcessParams> customParams;  // chosen by hand instead of a preset
    std::vector<AppMessage> messages;           // newest first
    std::optional<JobState> job;
    std::optional<JobCheckpoint> jobCheckpoint;
    std::vector<JobHistoryItem> jobHistory;  // newest first
    std::vector<std::string> consoleLog;     // newest first
    std::vector<BoundDevice> boundDevices;
    std::string activeDeviceId;
    // The projects that came back from kept files, as those files hold them: another opening
    // of such a file, or of a copy, does not bring back twice a project the library still holds.
    std::vector<KeptBack> keptBack;

    bool operator==(const AppState&) const = default;

    // The project with `activeProjectId` (the first of that id), else the first project, else
    // none. Valid until `projects` changes.
    const Project* activeProject() const;
};

bool writeJson(JsonWriter& out, const AppState& value, const JsonPath& path);
bool readJson(const JsonValue& in, AppState& value, const JsonPath& path);

// The same JSON as writeJson gives for `value` with `projects` as its projects; `value`'s own
// `projects` member is not written. For an owner that keeps the projects apart, shared and
// immutable, so that saving a snapshot copies none of them.
bool writeJson(JsonWriter& out, const AppState& value,
               std::span<const std::shared_ptr<const Project>> projects, const JsonPath& path,
               std::vector<std::uint64_t>* projectBytes = nullptr);
// The same JSON with no project; `projectsAt` receives the place inside the projects' brackets
// where their texts, comma-separated, make it the JSON of the state with them.
bool writeJsonAroundProjects(JsonWriter& out, const AppState& value, const JsonPath& path,
                             std::uint64_t& projectsAt);

// As readJson, except that the projects are left to `projects(path)`, which reports and fails
// as reading them would: for a reader that decodes them apart as the text is parsed. `value`'s
// own `projects` member is not touched.
bool readJson(const JsonValue& in, AppState& value,
              const std::function<bool(const JsonPath&)>& projects, const JsonPath& path);

}  // namespace pelkor
