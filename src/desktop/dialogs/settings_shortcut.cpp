// settings_shortcut.cpp - Ctrl+, asks the workspace for its "settings" sheet.
#include "desktop/dialogs/settings_shortcut.h"

#include <QShortcut>
#include <QWidget>

#include "desktop/model/mac_ws.h"

namespace pelkor {

void installSettingsShortcut(QWidget& window, MacWS& ws) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), &window);
    QObject::connect(shortcut, &QShortcut::activated, &window,
                     [&ws] { ws.setSheet(std::string("settings")); });
}

}  // namespace pelkor
