// macros_panel.h - The Macros tab of the dock and its editor: the list, adding, editing,
// deleting and running macros.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/model/machine/move_records.h"

namespace pelkor {

class AppStore;
class MacMove;
class MacroRunner;

// One row of the list.
struct MacroRow {
    std::string id;
    std::string name;
    std::string preview;  // the G-code on one line

    bool operator==(const MacroRow&) const = default;
};

// The G-code with every line feed shown as " · ".
std::string macroPreview(std::string_view gcode);

// The list lives in MacMove, which stores it on every change; the editor works on a copy that
// enters the list only on Save. Runs go through the one MacroRunner. Main thread only.
class MacrosPanelModel {
  public:
    MacrosPanelModel(AppStore& store, MacMove& move, MacroRunner& runner);

    std::vector<MacroRow> rows() const;
    // A machine connected and no job streaming.
    bool runEnabled() const;
    void run(const std::string& id);
    // Removes the macro at once, without asking.
    void remove(const std::string& id);

    // The copy in the editor, none while it is closed.
    const std::optional<MacMacro>& editing() const { return editing_; }
    // "Macro <count + 1>" with empty G-code; it joins the list only when saved.
    void add();
    void edit(const std::string& id);
    void setName(std::string name);
    void setGcode(std::string gcode);
    // Replaces the macro of the same id in its place, or appends the new one, and closes the
    // editor; a list that cannot be stored leaves it open (false).
    bool save();
    void cancel() { editing_.reset(); }

  private:
    AppStore& store_;
    MacMove& move_;
    MacroRunner& runner_;
    std::optional<MacMacro> editing_;
};

}  // namespace pelkor
