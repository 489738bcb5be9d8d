// macros_panel.cpp - The Macros tab of the dock and its editor.
#include "desktop/model/dock/macros_panel.h"

#include <algorithm>

#include "app/store/app_store.h"
#include "desktop/model/machine/mac_move.h"
#include "desktop/model/machine/macro_run.h"
#include "platform/ids.h"

namespace pelkor {

std::string macroPreview(std::string_view gcode) {
    std::string out;
    out.reserve(gcode.size());
    for (char c : gcode) {
        if (c == '\n') {
            out += " \u00B7 ";
        } else {
            out += c;
        }
    }
    return out;
}

MacrosPanelModel::MacrosPanelModel(AppStore& store, MacMove& move, MacroRunner& runner)
    : store_(store), move_(move), runner_(runner) {}

// Each call builds fresh rows from the stored list, so an open editor's unsaved typing does not
// show in them.
std::vector<MacroRow> MacrosPanelModel::rows() const {
    std::vector<MacroRow> rows;
    for (const MacMacro& macro : move_.macros()) {
        rows.push_back({macro.id, macro.name, macroPreview(macro.gcode)});
    }
    return rows;
}

bool MacrosPanelModel::runEnabled() const {
    // A macro's own hold does not count: a new run replaces the one before.
    const std::optional<MachineUse> holder = store_.machine().holder();
    // A job or any other use that holds the machine blocks the run; no holder, or a macro as the
    // holder, lets it through.
    return store_.state().device.connected && (!holder || holder == MachineUse::Macro);
}

// Checks runEnabled() again, so a press that arrives after the machine was lost or taken does
// nothing. An id that is not in the list is ignored too.
void MacrosPanelModel::run(const std::string& id) {
    if (!runEnabled()) {
        return;
    }
    const auto& macros = move_.macros();
    const auto it =
        std::find_if(macros.begin(), macros.end(), [&](const MacMacro& m) { return m.id == id; });
    if (it != macros.end()) {
        // The stored G-code runs, not the copy in the editor; edits count only after save().
        runner_.start(it->gcode);
    }
}

void MacrosPanelModel::remove(const std::string& id) {
    std::vector<MacMacro> macros = move_.macros();
    std::erase_if(macros, [&](const MacMacro& m) { return m.id == id; });
    move_.saveMacros(std::move(macros));
}

void MacrosPanelModel::add() {
    // The id is made here so that save() can tell a new macro from a stored one. The name is only
    // a suggestion and may repeat: with "Macro 2" and "Macro 3" left in the list, the next one is
    // again "Macro 3".
    editing_ = MacMacro{makeUuid(), "Macro " + std::to_string(move_.macros().size() + 1), ""};
}

void MacrosPanelModel::edit(const std::string& id) {
    const auto& macros = move_.macros();
    const auto it =
        std::find_if(macros.begin(), macros.end(), [&](const MacMacro& m) { return m.id == id; });
    if (it != macros.end()) {
        // A copy, so cancel() can drop the changes without touching the list. An unknown id leaves
        // the editor as it was.
        editing_ = *it;
    }
}

void MacrosPanelModel::setName(std::string name) {
    if (editing_) {
        editing_->name = std::move(name);
    }
}

void MacrosPanelModel::setGcode(std::string gcode) {
    if (editing_) {
        editing_->gcode = std::move(gcode);
    }
}

bool MacrosPanelModel::save() {
    if (!editing_) {
        return false;
    }
    std::vector<MacMacro> macros = move_.macros();
    const auto it = std::find_if(macros.begin(), macros.end(),
                                 [&](const MacMacro& m) { return m.id == editing_->id; });
    // The id decides, not the name, so a renamed macro keeps its place. A macro removed while it
    // was open in the editor is no longer found and joins the end of the list again.
    if (it != macros.end()) {
        *it = *editing_;
    } else {
        macros.push_back(*editing_);
    }
    // A list that could not be stored keeps the editor open with the typing in it.
    if (!move_.saveMacros(std::move(macros))) {
        return false;
    }
    editing_.reset();
    return true;
}

}  // namespace pelkor
