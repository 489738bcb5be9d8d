// desk_state.cpp - The desktop job options saved with a project.
#include "model/design/desk_state.h"

#include "model/text/json_record.h"
#include "model/text/json_view.h"

namespace pelkor {

namespace {
using D = DeskState;
// Saves and restores the job options through one constant key table, shared by the writer and both
// readers. As each listed member is optional, the strict discipline still accepts a record that
// lacks some or all of them, and an option never set stays distinct from one set to false.
constexpr auto kCoding = jsonRecord<D>(
    JsonDiscipline::Strict, jsonField("cutSelected", &D::cutSelected),
    jsonField("useSelOrigin", &D::useSelOrigin), jsonField("jobOrigin", &D::jobOrigin),
    jsonField("startFrom", &D::startFrom), jsonField("allowMove", &D::allowMove),
    jsonField("allowSize", &D::allowSize), jsonField("allowRotate", &D::allowRotate));
}  // namespace

bool writeJson(JsonWriter& out, const DeskState& value, const JsonPath& path) {
    return kCoding.write(out, value, path);
}

bool readJson(const JsonValue& in, DeskState& value, const JsonPath& path) {
    return kCoding.read(in, value, path);
}

template <>
bool readJson(const JsonView& in, DeskState& value, const JsonPath& path) {
    return kCoding.read(in, value, path);
}

}  // namespace pelkor
