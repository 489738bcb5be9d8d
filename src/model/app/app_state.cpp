// app_state.cpp - Everything the application keeps between runs, as one value.
#include "model/app/app_state.h"

#include "model/text/json_record.h"

namespace pelkor {

namespace {
using A = AppState;
// Ties the application state to its JSON through one table of keys and members that the writers
// and readers below share, and picks the project in use. The plain pair handles each key in the
// table; the replacing forms hand the value of "projects" to a callback, so projects held
// elsewhere can be written or decoded apart while the remaining keys take the same route. A member
// left out of the table would be lost between a save and the next load.
constexpr auto kCoding = jsonRecord<A>(
    JsonDiscipline::Tolerant, jsonField("onboardingDone", &A::onboardingDone),
    jsonField("settings", &A::settings), jsonField("profile", &A::profile),
    jsonField("device", &A::device), jsonField("projects", &A::projects),
    jsonField("categories", &A::categories),
    jsonField("selectedCategoryId", &A::selectedCategoryId),
    jsonField("activeProjectId", &A::activeProjectId),
    jsonField("activePresetId", &A::activePresetId), jsonField("customParams", &A::customParams),
    jsonField("messages", &A::messages), jsonField("job", &A::job),
    jsonField("jobCheckpoint", &A::jobCheckpoint), jsonField("jobHistory", &A::jobHistory),
    jsonField("consoleLog", &A::consoleLog), jsonField("boundDevices", &A::boundDevices),
    jsonField("activeDeviceId", &A::activeDeviceId), jsonField("keptBack", &A::keptBack));
}  // namespace

const Project* AppState::activeProject() const {
    if (activeProjectId) {
        for (const Project& project : projects) {
            if (project.id == *activeProjectId) {
                return &project;
            }
        }
    }
    // An id that matches no project ends up here as an absent one does, so a null result means the
    // list is empty, not that the id is unknown.
    return projects.empty() ? nullptr : &projects.front();
}

bool writeJson(JsonWriter& out, const AppState& value, const JsonPath& path) {
    return kCoding.write(out, value, path);
}

bool writeJson(JsonWriter& out, const AppState& value,
               std::span<const std::shared_ptr<const Project>> projects, const JsonPath& path,
               std::vector<std::uint64_t>* projectBytes) {
    return kCoding.writeReplacing(
        out, value, path, "projects", [&](JsonWriter& writer, const JsonPath& at) {
            writer.beginArray();
            for (std::size_t i = 0; i < projects.size(); ++i) {
                // The comma is written together with the project that follows it, so it is counted
                // in ahead. With 100 bytes written before the second project and 151 after it, the
                // project's own text is 151 - 101 = 50 bytes.
                const std::uint64_t before = writer.size() + (i > 0 ? 1 : 0);  // and its comma
                if (!writeJson(writer, *projects[i], at.index(i))) {
                    return false;
                }
                if (projectBytes != nullptr) {
                    // Appended without clearing, so entry i belongs to project i only if the
                    // caller passes an empty vector.
                    projectBytes->push_back(writer.size() - before);
                }
            }
            writer.endArray();
            return true;
        });
}

bool writeJsonAroundProjects(JsonWriter& out, const AppState& value, const JsonPath& path,
                             std::uint64_t& projectsAt) {
    return kCoding.writeReplacing(out, value, path, "projects",
                                  [&projectsAt](JsonWriter& writer, const JsonPath& /*at*/) {
                                      writer.beginArray();
                                      // Taken between the two brackets: if "[" is the writer's
                                      // 40th byte, this is 40, the offset of "]". It counts from
                                      // the start of the writer's output, not of this value.
                                      projectsAt = writer.size();
                                      writer.endArray();
                                      return true;
                                  });
}

bool readJson(const JsonValue& in, AppState& value, const JsonPath& path) {
    return kCoding.read(in, value, path);
}

bool readJson(const JsonValue& in, AppState& value,
              const std::function<bool(const JsonPath&)>& projects, const JsonPath& path) {
    return kCoding.readReplacing(in, value, path, "projects", projects);
}

}  // namespace pelkor
