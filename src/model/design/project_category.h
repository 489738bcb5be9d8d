// project_category.h - A folder that groups projects on the home screen.
#pragma once

#include <cstdint>
#include <string>

#include "model/text/json_path.h"
#include "platform/clock.h"
#include "platform/ids.h"

namespace pelkor {

// The built-in category every state keeps; it is never deleted.
inline constexpr const char* kDefaultCategoryId = "cat_default";

// Decoded strictly: all seven keys are required.
struct ProjectCategory {
    ProjectCategory() = default;
    explicit ProjectCategory(ForDecoding) : id(), createdAt(0), updatedAt(0) {}

    std::string id = makeId("cat");
    std::string name = "Default";
    bool isDefault = false;  // true for the built-in category only
    std::int64_t sortOrder = 0;
    std::string color = "#4F7CFF";
    double createdAt = nowMs();
    double updatedAt = nowMs();

    bool operator==(const ProjectCategory&) const = default;

    // The built-in category: "cat_default", "Default", default, first, stamped now.
    static ProjectCategory builtInDefault();
};

bool writeJson(JsonWriter& out, const ProjectCategory& value, const JsonPath& path);
bool readJson(const JsonValue& in, ProjectCategory& value, const JsonPath& path);

}  // namespace pelkor
