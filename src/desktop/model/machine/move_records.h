// move_records.h - Saved machine positions and G-code macros of the move panel, with their JSON.
#pragma once

#include <string>

#include "model/text/json_path.h"

namespace pelkor {

// A machine position saved on the move panel (machine mm). Decoded tolerantly: a missing or
// null "id" takes a fresh UUID, the other missing keys their defaults; a value of the wrong
// kind fails the record.
struct MacSavedPos {
    std::string id;
    std::string name;
    double x = 0;
    double y = 0;
    double z = 0;
    bool zOn = false;  // whether z is used when moving there

    bool operator==(const MacSavedPos&) const = default;

    // "X: 12.35, Y: 6.00", with ", Z: 3.00" when zOn.
    std::string coordText() const;
    // Every coordinate is a finite number, so the position can be stored.
    bool isFinite() const;
};

// A stored G-code macro, one command per line. Decoded strictly: all three keys are texts.
struct MacMacro {
    std::string id;
    std::string name;
    std::string gcode;

    bool operator==(const MacMacro&) const = default;
};

bool writeJson(JsonWriter& out, const MacSavedPos& value, const JsonPath& path);
bool readJson(const JsonValue& in, MacSavedPos& value, const JsonPath& path);
bool writeJson(JsonWriter& out, const MacMacro& value, const JsonPath& path);
bool readJson(const JsonValue& in, MacMacro& value, const JsonPath& path);

}  // namespace pelkor
