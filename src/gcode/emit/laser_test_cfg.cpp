// laser_test_cfg.cpp - The settings of the material, line-interval and focus tests.
#include "gcode/emit/laser_test_cfg.h"

#include "model/text/json_record.h"

namespace pelkor::LaserToolsGen {

namespace {

using M = MaterialCfg;
// Pairs each JSON key with its struct member, and both writeJson and readJson go through this one
// table, so the two directions cannot drift apart. A member added to the struct but not here would
// be neither written nor read, yet would still count in operator==. Renaming a key changes the
// written form and the accepted form together.
constexpr auto kMaterial = jsonRecord<M>(
    JsonDiscipline::Strict, jsonField("cols", &M::cols), jsonField("rows", &M::rows),
    jsonField("speedMin", &M::speedMin), jsonField("speedMax", &M::speedMax),
    jsonField("powerMin", &M::powerMin), jsonField("powerMax", &M::powerMax),
    jsonField("cellW", &M::cellW), jsonField("cellH", &M::cellH), jsonField("gap", &M::gap),
    jsonField("mode", &M::mode), jsonField("interval", &M::interval),
    jsonField("passes", &M::passes), jsonField("labels", &M::labels),
    jsonField("labelSpeed", &M::labelSpeed), jsonField("labelPower", &M::labelPower),
    jsonField("labelSize", &M::labelSize), jsonField("x0", &M::x0), jsonField("y0", &M::y0));

using I = IntervalCfg;
// The keys overlap with those of the material test, but the member pointers belong to IntervalCfg,
// so a shared setting such as labelSize has to be listed in both tables.
constexpr auto kInterval = jsonRecord<I>(
    JsonDiscipline::Strict, jsonField("steps", &I::steps),
    jsonField("intervalMin", &I::intervalMin), jsonField("intervalMax", &I::intervalMax),
    jsonField("speed", &I::speed), jsonField("power", &I::power), jsonField("cellW", &I::cellW),
    jsonField("cellH", &I::cellH), jsonField("gap", &I::gap), jsonField("labels", &I::labels),
    jsonField("labelSpeed", &I::labelSpeed), jsonField("labelPower", &I::labelPower),
    jsonField("labelSize", &I::labelSize), jsonField("x0", &I::x0), jsonField("y0", &I::y0));

using F = FocusCfg;
// mode is carried as plain text; no list of allowed values is given here.
constexpr auto kFocus = jsonRecord<F>(
    JsonDiscipline::Strict, jsonField("mode", &F::mode), jsonField("steps", &F::steps),
    jsonField("zStart", &F::zStart), jsonField("zStep", &F::zStep), jsonField("length", &F::length),
    jsonField("spacing", &F::spacing), jsonField("speed", &F::speed), jsonField("power", &F::power),
    jsonField("rampLength", &F::rampLength), jsonField("tick", &F::tick), jsonField("x0", &F::x0),
    jsonField("y0", &F::y0));

}  // namespace

bool writeJson(JsonWriter& out, const MaterialCfg& value, const JsonPath& path) {
    return kMaterial.write(out, value, path);
}
bool readJson(const JsonValue& in, MaterialCfg& value, const JsonPath& path) {
    // The record's result is returned unchanged, so callers have to check it before they use
    // value.
    return kMaterial.read(in, value, path);
}
bool writeJson(JsonWriter& out, const IntervalCfg& value, const JsonPath& path) {
    return kInterval.write(out, value, path);
}
bool readJson(const JsonValue& in, IntervalCfg& value, const JsonPath& path) {
    return kInterval.read(in, value, path);
}
bool writeJson(JsonWriter& out, const FocusCfg& value, const JsonPath& path) {
    return kFocus.write(out, value, path);
}
bool readJson(const JsonValue& in, FocusCfg& value, const JsonPath& path) {
    return kFocus.read(in, value, path);
}

}  // namespace pelkor::LaserToolsGen
