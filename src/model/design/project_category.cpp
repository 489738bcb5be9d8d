// project_category.cpp - A folder that groups projects on the home screen.
#include "model/design/project_category.h"

#include "model/text/json_record.h"

namespace pelkor {

namespace {
using C = ProjectCategory;
// Codes a category to and from JSON through one key table, and builds the built-in category in
// code.
constexpr auto kCoding =
    jsonRecord<C>(JsonDiscipline::Strict, jsonField("id", &C::id), jsonField("name", &C::name),
                  jsonField("isDefault", &C::isDefault), jsonField("sortOrder", &C::sortOrder),
                  jsonField("color", &C::color), jsonField("createdAt", &C::createdAt),
                  jsonField("updatedAt", &C::updatedAt));
}  // namespace

ProjectCategory ProjectCategory::builtInDefault() {
    ProjectCategory category{ForDecoding{}};  // no fresh id to draw and throw away
    // The same id a new Project starts with as its categoryId, so such projects belong to this
    // category.
    category.id = kDefaultCategoryId;
    category.name = "Default";
    category.isDefault = true;
    category.sortOrder = 0;
    // The decoding constructor zeroed both times, so they are set here.
    category.createdAt = nowMs();
    category.updatedAt = nowMs();
    // The colour keeps the struct's default, which the decoding constructor leaves in place.
    return category;
}

bool writeJson(JsonWriter& out, const ProjectCategory& value, const JsonPath& path) {
    return kCoding.write(out, value, path);
}

bool readJson(const JsonValue& in, ProjectCategory& value, const JsonPath& path) {
    return kCoding.read(in, value, path);
}

}  // namespace pelkor
