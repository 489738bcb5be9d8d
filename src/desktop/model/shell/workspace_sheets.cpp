// workspace_sheets.cpp - Which screen a sheet name shows, and at what size.
#include "desktop/model/shell/workspace_sheets.h"

#include <algorithm>

#include "desktop/model/laser/laser_tool_sheet.h"
#include "desktop/model/workspace/mac_ws.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

namespace {

// Maps sheet names to a kind of presentation and to a size, and diverts those that need their own
// window. routeDialogSheet relies on sheetRoute for that decision, so a new dialog name has to be
// added only there. Names that match nothing special become ordinary screens with a cancel button
// and the default size.
constexpr double kLaserSheetMinW = 720;
constexpr double kLaserSheetMinH = 680;

}  // namespace

SheetRoute sheetRoute(std::string_view name) {
    if (name == "settings" || name == "device") {
        return {SheetKind::DialogWindow, false};
    }
    if (name == "textdlg") {
        return {SheetKind::TextDialog, false};
    }
    const bool ownClose = name == "connect" || isLaserToolSheet(name);
    return {SheetKind::Screen, !ownClose};
}

SheetSize sheetSize(std::string_view name, bool connectMin, bool connectMax,
                    std::optional<WindowSize> mainWindow) {
    if (isLaserToolSheet(name)) {
        // Two columns of 210-point fields with their labels, and the scroll bar.
        return {kLaserSheetMinW, kLaserSheetMinH, std::nullopt, std::nullopt};
    }
    if (name != "connect" || (!connectMin && !connectMax)) {
        return {};
    }
    // Tested before the maximised case, so minimised wins if both flags are set.
    if (connectMin) {
        return {560, 56, 560, 56};
    }
    // Leaves 16 points of the main window free but never goes below 600 by 480: a 1280 by 800
    // window gives 1264 by 784. Without a main window the result is that of a 1200 by 800 one.
    const double w = std::max(mainWindow ? mainWindow->width - 16 : 1184, 600.0);
    const double h = std::max(mainWindow ? mainWindow->height - 16 : 784, 480.0);
    return {w, h, w, h};
}

std::string sheetNotBuiltText() {
    return macText("此界面尚未完成。", "This screen is not built yet.");
}

bool routeDialogSheet(MacWS& ws, const std::function<void(const std::string&)>& openDialog) {
    const std::optional<std::string> sheet = ws.sheet();
    if (!sheet || sheetRoute(*sheet).kind != SheetKind::DialogWindow) {
        return false;
    }
    // `sheet` is a local copy, so the name stays valid whatever the callback does to the
    // workspace.
    openDialog(*sheet);
    ws.setSheet(std::nullopt);
    return true;
}

}  // namespace pelkor
