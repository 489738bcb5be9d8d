// layer_params.cpp - The laser parameters of one colour layer of a project.
#include "model/design/layer_params.h"

#include "model/text/json_record.h"
#include "model/text/json_view.h"

namespace pelkor {

namespace {
using L = LayerParams;
// Ties each JSON key to one member of a layer record, so that the writer and the two readers share
// a single table and cannot drift apart. A member added to the struct needs its key here too:
// without it the value is neither written nor read, although the defaulted comparison still looks
// at it.
constexpr auto kCoding = jsonRecord<L>(
    JsonDiscipline::Strict, jsonField("index", &L::index), jsonField("mode", &L::mode),
    jsonField("speed", &L::speed), jsonField("power", &L::power),
    jsonField("minPower", &L::minPower), jsonField("passes", &L::passes),
    jsonField("interval", &L::interval), jsonField("output", &L::output),
    jsonField("show", &L::show), jsonField("air", &L::air), jsonField("tabsOn", &L::tabsOn),
    jsonField("tabSkipInner", &L::tabSkipInner));
}  // namespace

bool writeJson(JsonWriter& out, const LayerParams& value, const JsonPath& path) {
    return kCoding.write(out, value, path);
}

bool readJson(const JsonValue& in, LayerParams& value, const JsonPath& path) {
    return kCoding.read(in, value, path);
}

template <>
bool readJson(const JsonView& in, LayerParams& value, const JsonPath& path) {
    return kCoding.read(in, value, path);
}

}  // namespace pelkor
