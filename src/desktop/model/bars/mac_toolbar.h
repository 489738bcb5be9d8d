// mac_toolbar.h - The toolbar's 37 buttons: icons, titles, when each may act and what it does.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pelkor {

class MacFile;
class MacWS;
class ShapeClipboard;

struct ToolbarItem {
    std::string icon;   // a symbol of the icon set, or "pk.floppy", "pk.import", "pk.alignboth"
    std::string title;  // in the store's language; the heading of the button's tip
    std::string tipId;
    bool ruleMet = false;   // the selection (or history, clipboard) allows the action
    bool enabled = false;   // the rule is met and the action is built
    bool groupEnd = false;  // a separator follows
    std::function<void()> action;
};

// Computed afresh for each drawing from the workspace. Seven groups: file, history, clipboard,
// view, panels, shape operations, arrangement.
class MacToolbar {
  public:
    static constexpr int kItems = 37;

    // `file` and `systemClipboard` may be null: their buttons then do nothing.
    MacToolbar(MacWS& ws, MacFile* file, ShapeClipboard* systemClipboard)
        : ws_(ws), file_(file), systemClipboard_(systemClipboard) {}

    std::vector<ToolbarItem> items() const;
    // A press: the action runs only when the item is enabled; false when it did not.
    bool press(const ToolbarItem& item) const;

  private:
    MacWS& ws_;
    MacFile* file_;
    ShapeClipboard* systemClipboard_;
};

// Mirrors the selected unlocked elements (about the centre of their common bounds when there
// are several): one undo step, none while a text is open for editing, which is then measured
// again.
void flipSelection(MacWS& ws, bool horizontal);

}  // namespace pelkor
