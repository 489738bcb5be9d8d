// material_preset.cpp - The fifteen built-in material presets and their lookup.
#include "model/device/material_preset.h"

#include <array>

namespace pelkor {

// Holds the material presets in one table and finds them by id. The table is built on the first
// call and lives until the program ends, so the spans and references handed out stay valid and
// callers need not copy them. The lookup walks the same table from the front, which makes row
// order matter.
std::span<const MaterialPreset> materialPresets() {
    static const std::array<MaterialPreset, 15> presets = {{
        {"oak-3mm", "Oak 3mm", "engrave", 55, 1800, 1, "Diode \u00B7 clear grain", "wood"},
        {"basswood-3", "Basswood 3mm", "engrave", 45, 2200, 1, "Soft wood \u00B7 fast", "wood"},
        {"bamboo", "Bamboo 3mm", "engrave", 50, 1600, 1, "Hard grain", "wood"},
        {"plywood-3", "Plywood 3mm", "cut", 75, 400, 2, "Multi-pass cut", "wood"},
        {"acrylic-2mm", "Acrylic 2mm", "cut", 85, 300, 2, "Air assist \u00B7 slow cut", "acrylic"},
        {"acrylic-engrave", "Acrylic engrave", "engrave", 40, 2500, 1, "Frosted mark", "acrylic"},
        {"leather-1.5", "Leather 1.5mm", "engrave", 28, 2200, 2, "Low power multi-pass", "leather"},
        {"card-300", "Cardstock 300gsm", "cut", 35, 1200, 1, "High speed paper", "paper"},
        {"kraft", "Kraft paper", "cut", 30, 1500, 1, "Light cut", "paper"},
        {"anodized-alu", "Anodized aluminum", "mark", 70, 3000, 1, "Surface mark only", "metal"},
        {"steel-mark", "Stainless mark", "mark", 90, 1500, 1, "Coated / dark mark", "metal"},
        {"glass-mark", "Glass mark", "mark", 20, 800, 2, "Low power \u00B7 multi-pass", "glass"},
        {"leaf-portrait", "Leaf portrait", "engrave", 15, 1800, 1, "Photo on leaf", "organic"},
        {"leaf-light", "Leaf light mark", "engrave", 12, 2000, 1, "Logo/sketch", "organic"},
        {"leaf-dark", "Leaf dark / thick", "engrave", 20, 1600, 1, "Watch scorch", "organic"},
    }};
    return presets;
}

const MaterialPreset& materialPresetFor(std::string_view id) {
    std::span<const MaterialPreset> presets = materialPresets();
    for (const MaterialPreset& preset : presets) {
        if (preset.id == id) {
            return preset;
        }
    }
    // An unknown or empty id gets the first row, so callers always have a preset to work with.
    // Putting another row first would change this fallback, and the table must never be empty.
    return presets.front();
}

}  // namespace pelkor
