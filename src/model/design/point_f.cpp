// point_f.cpp - A vertex of a design element with optional Bézier handles.
#include "model/design/point_f.h"

#include "model/text/json_record.h"
#include "model/text/json_view.h"

namespace pelkor {

namespace {
// Maps the six coordinates of a vertex to their JSON keys, with one table serving the writer and
// the readers of both input kinds. Each handle coordinate is an optional of its own, so a handle
// with just one coordinate can be held.
constexpr auto kCoding = jsonRecord<PointF>(
    JsonDiscipline::Strict, jsonField("x", &PointF::x), jsonField("y", &PointF::y),
    jsonField("ix", &PointF::ix), jsonField("iy", &PointF::iy), jsonField("ox", &PointF::ox),
    jsonField("oy", &PointF::oy));
}  // namespace

bool writeJson(JsonWriter& out, const PointF& value, const JsonPath& path) {
    return kCoding.write(out, value, path);
}

bool readJson(const JsonValue& in, PointF& value, const JsonPath& path) {
    return kCoding.read(in, value, path);
}

template <>
bool readJson(const JsonView& in, PointF& value, const JsonPath& path) {
    return kCoding.read(in, value, path);
}

}  // namespace pelkor
