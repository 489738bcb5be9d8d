// material_preset.h - The fifteen built-in material presets and their lookup.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pelkor {

// A constant of the program; only its id is stored.
struct MaterialPreset {
    std::string id;
    std::string name;
    std::string mode;        // "engrave", "cut" or "mark"
    std::int64_t power = 0;  // percent of the machine's S maximum
    std::int64_t speed = 0;  // mm/min
    std::int64_t passes = 0;
    std::string note;
    // "wood", "acrylic", "leather", "paper", "metal", "glass" or "organic"
    std::string swatch;

    bool operator==(const MaterialPreset&) const = default;
};

// All presets in the order the lists show them; "oak-3mm" first.
std::span<const MaterialPreset> materialPresets();

// The preset whose id equals `id` exactly; "oak-3mm" when none does.
const MaterialPreset& materialPresetFor(std::string_view id);

}  // namespace pelkor
