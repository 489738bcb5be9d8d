// device_state.cpp - The live state of the connected machine as every screen shows it.
#include "model/device/device_state.h"

#include "model/text/json_record.h"

namespace pelkor {

namespace {
using D = DeviceState;
// Converts the device state to and from JSON through a single table that pairs each key with its
// member. Writing and reading both go through this table, so the two directions cannot drift apart
// in their key names. A member added to the struct stays out of the JSON until it has an entry
// here, and renaming a key changes both directions at once.
constexpr auto kCoding = jsonRecord<D>(
    JsonDiscipline::Strict, jsonField("connected", &D::connected),
    jsonField("isVirtual", &D::isVirtual), jsonField("connectionType", &D::connectionType),
    jsonField("name", &D::name), jsonField("firmware", &D::firmware),
    jsonField("airAssist", &D::airAssist), jsonField("temperature", &D::temperature),
    jsonField("state", &D::state), jsonField("mposX", &D::mposX), jsonField("mposY", &D::mposY),
    jsonField("mposZ", &D::mposZ), jsonField("feedRate", &D::feedRate),
    jsonField("spindle", &D::spindle), jsonField("ovFeed", &D::ovFeed),
    jsonField("ovSpindle", &D::ovSpindle), jsonField("lightOn", &D::lightOn),
    jsonField("lastStatusAt", &D::lastStatusAt));
}  // namespace

bool writeJson(JsonWriter& out, const DeviceState& value, const JsonPath& path) {
    return kCoding.write(out, value, path);
}

bool readJson(const JsonValue& in, DeviceState& value, const JsonPath& path) {
    return kCoding.read(in, value, path);
}

}  // namespace pelkor
