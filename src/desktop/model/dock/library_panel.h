// library_panel.h - The material library of the dock: preset rows, the target they apply to
// and applying one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/device/material_preset.h"

namespace pelkor {

class MacWS;

struct LibraryRow {
    const MaterialPreset* preset = nullptr;
    std::string name;    // as stored
    std::string detail;  // "1800 mm/min · 55% · ×1 · Engrave"
};

// Every built-in preset, in table order.
std::vector<LibraryRow> libraryRows();
// The workspace text of the preset's mode, or the mode itself when no text has that key.
std::string presetModeText(std::string_view mode);
// "→ Default" while no layer is picked, else "→ C" and the picked number's label (whether or
// not a record has it).
std::string libraryTargetText(const MacWS& ws);

// To the picked layer's record (speed, power, passes; one undo step), or, without one, makes
// the preset the active one and drops the hand-set defaults (saved, not undoable).
void applyPreset(MacWS& ws, const MaterialPreset& preset);
// Asks the workspace window for the material preset picker.
void showPresetPicker(MacWS& ws);

}  // namespace pelkor
