// move_records.cpp - Saved machine positions and G-code macros of the move panel, with their JSON.
#include "desktop/model/machine/move_records.h"

#include <cmath>

#include "model/text/json_record.h"
#include "model/text/number_text.h"
#include "platform/ids.h"

namespace pelkor {

namespace {

// Describes how saved positions and macros map to JSON, one field table per type, and hands
// reading and writing to those tables. Positions are read tolerantly and macros strictly. Reading
// a position adds one step after its table: it supplies an id where the input gave none, since the
// id is what tells entries apart.
constexpr auto kPositionCoding =
    jsonRecord<MacSavedPos>(JsonDiscipline::Tolerant, jsonField("id", &MacSavedPos::id),
                            jsonField("name", &MacSavedPos::name), jsonField("x", &MacSavedPos::x),
                            jsonField("y", &MacSavedPos::y), jsonField("z", &MacSavedPos::z),
                            jsonField("zOn", &MacSavedPos::zOn));

constexpr auto kMacroCoding =
    jsonRecord<MacMacro>(JsonDiscipline::Strict, jsonField("id", &MacMacro::id),
                         jsonField("name", &MacMacro::name), jsonField("gcode", &MacMacro::gcode));

}  // namespace

std::string MacSavedPos::coordText() const {
    std::string text = "X: " + formatFixed(x, 2) + ", Y: " + formatFixed(y, 2);
    if (zOn) {
        text += ", Z: " + formatFixed(z, 2);
    }
    return text;
}

bool MacSavedPos::isFinite() const {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

bool writeJson(JsonWriter& out, const MacSavedPos& value, const JsonPath& path) {
    return kPositionCoding.write(out, value, path);
}

bool readJson(const JsonValue& in, MacSavedPos& value, const JsonPath& path) {
    // Cleared first, so a reused value cannot carry its old id into a record that has none.
    value.id.clear();
    if (!kPositionCoding.read(in, value, path)) {
        return false;
    }
    auto id = in.find("id");
    // An id of "" is present and not null, so it stays empty; a missing or null one gets the UUID.
    if (id == in.end() || id->is_null()) {
        value.id = makeUuid();
    }
    return true;
}

bool writeJson(JsonWriter& out, const MacMacro& value, const JsonPath& path) {
    return kMacroCoding.write(out, value, path);
}

bool readJson(const JsonValue& in, MacMacro& value, const JsonPath& path) {
    return kMacroCoding.read(in, value, path);
}

}  // namespace pelkor
