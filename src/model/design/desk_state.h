// desk_state.h - The desktop job options saved with a project.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/text/json_path.h"

namespace pelkor {

// Every member optional and absent by default; the desktop writes them in groups.
struct DeskState {
    std::optional<bool> cutSelected;   // run only the selected elements
    std::optional<bool> useSelOrigin;  // job origin from the selection's bounds
    std::optional<std::int64_t> jobOrigin;
    std::optional<std::string> startFrom;  // "absolute", "current" or "user"
    std::optional<bool> allowMove;
    std::optional<bool> allowSize;
    std::optional<bool> allowRotate;

    bool operator==(const DeskState&) const = default;
};

bool writeJson(JsonWriter& out, const DeskState& value, const JsonPath& path);
bool readJson(const JsonValue& in, DeskState& value, const JsonPath& path);
template <JsonViewInput In>
bool readJson(const In& in, DeskState& value, const JsonPath& path);

}  // namespace pelkor
