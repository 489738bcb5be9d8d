// project.h - One design: its work area, elements, layers, desktop options and bookkeeping.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/design/design_element.h"
#include "model/design/desk_state.h"
#include "model/design/layer_params.h"
#include "model/design/project_category.h"
#include "model/text/json_path.h"
#include "platform/clock.h"
#include "platform/ids.h"

namespace pelkor {

// Decoded strictly; "selectedId", "importedGcode", "sourceGeneratorId", "layers" and "desk"
// may be missing or null. One element or layer that fails fails the project.
struct Project {
    Project() = default;
    explicit Project(ForDecoding) : id(), createdAt(0), updatedAt(0) {}

    std::string id = makeId("proj");
    std::string name = "Untitled";
    bool cloud = false;  // kept and written back unchanged
    bool archived = false;
    std::string categoryId = kDefaultCategoryId;
    double bedW = 300;  // work area, mm
    double bedH = 200;
    std::vector<DesignElement> elements;
    std::optional<std::string> selectedId;  // the phone editor's selection
    // An imported program: when not empty it runs instead of the elements.
    std::optional<std::vector<std::string>> importedGcode;
    double createdAt = nowMs();
    double updatedAt = nowMs();  // stamped by the store on every update
    std::optional<std::string> sourceGeneratorId;
    std::optional<std::vector<LayerParams>> layers;
    std::optional<DeskState> desk;

    bool operator==(const Project&) const = default;
};

bool writeJson(JsonWriter& out, const Project& value, const JsonPath& path);
// The same with its elements written as an empty list: what the project adds besides them.
bool writeJsonFrame(JsonWriter& out, const Project& value, const JsonPath& path);
bool readJson(const JsonValue& in, Project& value, const JsonPath& path);
template <JsonViewInput In>
bool readJson(const In& in, Project& value, const JsonPath& path);

}  // namespace pelkor
