// rotary_cfg.cpp - The rotary attachment set-up, stored as JSON under "pk.rotary".
#include "gcode/emit/rotary_cfg.h"

#include <algorithm>
#include <numbers>
#include <optional>

#include "model/text/json_record.h"
#include "platform/key_value_store.h"

namespace pelkor {

namespace {

// Loads and saves the rotary set-up as JSON and turns it into the factor by which Y is rescaled.
// The one field table, kCoding, drives both directions, so a key added here is read and written
// alike. Stored text that lacks the new key then no longer decodes, and load falls back to the
// defaults.
constexpr auto kCoding =
    jsonRecord<RotaryCfg>(JsonDiscipline::Strict, jsonField("enabled", &RotaryCfg::enabled),
                          jsonField("type", &RotaryCfg::type),
                          jsonField("stepsPerRotation", &RotaryCfg::stepsPerRotation),
                          jsonField("yStepsPerMm", &RotaryCfg::yStepsPerMm),
                          jsonField("rollerDiameter", &RotaryCfg::rollerDiameter),
                          jsonField("objectDiameter", &RotaryCfg::objectDiameter),
                          jsonField("mirror", &RotaryCfg::mirror));

constexpr double kSmallestDivisor = 0.0001;

// max() that takes a NaN as the bound, so that a bad value never reaches the division.
double atLeast(double value, double bound) {
    // Zero and negative values end at the bound too, since only value >= bound lets a value
    // through.
    return value >= bound ? value : bound;
}

}  // namespace

bool writeJson(JsonWriter& out, const RotaryCfg& value, const JsonPath& path) {
    return kCoding.write(out, value, path);
}

bool readJson(const JsonValue& in, RotaryCfg& value, const JsonPath& path) {
    return kCoding.read(in, value, path);
}

RotaryCfg RotaryCfg::load(const KeyValueStore& store) {
    if (std::optional<KvBytes> data = store.getBytes(kStorageKey)) {
        // The view borrows the bytes held by data, so decoding has to finish while data is in
        // scope.
        std::string_view text(reinterpret_cast<const char*>(data->data()), data->size());
        if (std::optional<RotaryCfg> stored = decodeJsonText<RotaryCfg>(text)) {
            return *stored;
        }
    }
    return RotaryCfg();
}

bool RotaryCfg::save(KeyValueStore& store, std::string* error) const {
    std::string reason;
    std::optional<std::string> text = encodeJsonText(*this, &reason);
    if (!text) {
        // Removing the stored set-up would silently turn the user's rotary off.
        if (error != nullptr) {
            *error = "Rotary set-up not saved: " + reason;
        }
        return false;
    }
    store.setBytes(kStorageKey, KvBytes(text->begin(), text->end()));
    return true;
}

double RotaryCfg::yScale() const {
    double diameter = type == "chuck" ? objectDiameter : rollerDiameter;
    // With the defaults, 3200 / 80 gives 40 mm per turn over a roller circumference of 62.83 mm, a
    // factor of about 0.637. A 60 mm object in a chuck gives 40 / 188.5, about 0.212.
    double travelPerTurn = stepsPerRotation / atLeast(yStepsPerMm, kSmallestDivisor);
    double circumference = atLeast(std::numbers::pi * diameter, kSmallestDivisor);
    double factor = travelPerTurn / circumference;
    return mirror ? -factor : factor;
}

}  // namespace pelkor
