// workspace_sheets.h - Which screen a sheet name shows, and at what size.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/model/dialogs/dialog_geometry.h"

namespace pelkor {

class MacWS;

enum class SheetKind {
    DialogWindow,  // "settings", "device": a window of their own
    TextDialog,    // "textdlg": shown directly
    Screen,        // a screen in a navigation stack
};

struct SheetRoute {
    SheetKind kind = SheetKind::Screen;
    bool cancelButton = false;  // the laser tool sheets and "connect" bring their own
};
SheetRoute sheetRoute(std::string_view name);

// Minimum size and, when fixed, the exact size (points).
struct SheetSize {
    double minW = 600;
    double minH = 600;
    std::optional<double> w;
    std::optional<double> h;

    bool operator==(const SheetSize&) const = default;
};
// `mainWindow` is the main window's size, none without one.
SheetSize sheetSize(std::string_view name, bool connectMin, bool connectMax,
                    std::optional<WindowSize> mainWindow);

// A line saying that the screen of the name is not built yet.
std::string sheetNotBuiltText();

// A new `sheet` value: a dialog-window name opens its window through `openDialog` and is
// cleared at once, so that it never reaches a sheet; true when it was one.
bool routeDialogSheet(MacWS& ws, const std::function<void(const std::string&)>& openDialog);

}  // namespace pelkor
