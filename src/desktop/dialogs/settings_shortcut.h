// settings_shortcut.h - Ctrl+, asks the workspace for its "settings" sheet, which the workspace
// window shows as the Settings dialog window.
#pragma once

class QWidget;

namespace pelkor {

class MacWS;

// Installs the shortcut on `window`; it lives as the window's child.
void installSettingsShortcut(QWidget& window, MacWS& ws);

}  // namespace pelkor
