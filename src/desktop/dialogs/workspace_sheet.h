// workspace_sheet.h - Sheets over the workspace: window-modal dialogs placed by timed passes.
#pragma once

class QDialog;

namespace pelkor {

class Executor;
class MacDialogs;

// Makes `sheet` window-modal over its parent window. Each time it is shown, passes at 0.05 …
// 1.6 s place it: over the main window on the screen's centre when that lies well inside the
// window, else on the window's centre, kept 8 pt inside the window; a sheet over any other
// window, or without one, is centred on its screen and titled.
void presentAsSheet(QDialog& sheet, const MacDialogs& dialogs, Executor& executor);

}  // namespace pelkor
