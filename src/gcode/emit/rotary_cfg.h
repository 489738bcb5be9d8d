// rotary_cfg.h - The rotary attachment set-up, stored as JSON under "pk.rotary".
#pragma once

#include <string>
#include <string_view>

#include "model/text/json_path.h"

namespace pelkor {

class KeyValueStore;

// A rotary attachment turns the object with the Y motor; the design stays in millimetres of
// the object's surface. Decoded strictly: all seven keys are required.
struct RotaryCfg {
    bool enabled = false;
    std::string type = "roller";  // "roller" or "chuck"; any other text counts as roller
    double stepsPerRotation = 3200;
    double yStepsPerMm = 80;     // the controller's Y steps per mm ($101)
    double rollerDiameter = 20;  // mm
    double objectDiameter = 60;  // mm
    bool mirror = false;         // reverse the direction of rotation

    bool operator==(const RotaryCfg&) const = default;

    static constexpr std::string_view kStorageKey = "pk.rotary";

    // The stored set-up, or the defaults (rotary off) when nothing readable is stored.
    static RotaryCfg load(const KeyValueStore& store);
    // Stores the set-up. One that cannot be encoded (a number that is not finite) is not
    // stored: the stored set-up stays and false comes back with the reason. A failing store
    // throws Error.
    [[nodiscard]] bool save(KeyValueStore& store, std::string* error = nullptr) const;

    // Y travel per turn over the circumference of the turning diameter (the object's in a
    // chuck, the roller's otherwise), negated with `mirror`. Both divisors are at least 0.0001.
    double yScale() const;
};

bool writeJson(JsonWriter& out, const RotaryCfg& value, const JsonPath& path);
bool readJson(const JsonValue& in, RotaryCfg& value, const JsonPath& path);

}  // namespace pelkor
