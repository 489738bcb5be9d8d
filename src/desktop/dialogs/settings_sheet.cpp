// settings_sheet.cpp - The Settings dialog as the workspace's sheet.
#include "desktop/dialogs/settings_sheet.h"

#include <QDialog>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/app_store.h"
#include "desktop/dialogs/mac_dialogs.h"
#include "desktop/dialogs/settings_view.h"
#include "desktop/dialogs/workspace_sheet.h"
#include "desktop/model/mac_ws.h"

namespace pelkor {

namespace {
// Opens and removes the Settings dialog to match the sheet the workspace asks for. Ctrl+, only
// sets that request; the workspace's Panels change then calls follow(), which creates the dialog
// or takes it away. In the other direction, ending the dialog clears the request, but only while
// it still names this sheet, so a request for another sheet is not wiped.
constexpr const char* kSheet = "settings";
}  // namespace

SettingsSheetHost::SettingsSheetHost(QWidget& window, AppStore& store, MacPrefs& prefs, MacWS& ws,
                                     MacDialogs& dialogs)
    : QObject(&window), window_(window), store_(store), prefs_(prefs), ws_(ws), dialogs_(dialogs) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), &window);
    connect(shortcut, &QShortcut::activated, this, [this] { ws_.setSheet(kSheet); });
    wsConnection_ = ws_.changed().connect([this](WsChange change) {
        if (touches(change, WsChange::Panels)) {
            follow();
        }
    });
    // The request may already be set when the host is made, and no change signal would tell of it.
    follow();
}

SettingsSheetHost::~SettingsSheetHost() {
    wsConnection_.reset();
    delete sheet_.data();
}

void SettingsSheetHost::follow() {
    const bool wanted = ws_.sheet() == kSheet;
    if (!wanted && sheet_) {
        QDialog* sheet = sheet_.data();
        // Cleared before the dialog is hidden, so that its finished handler no longer matches and
        // leaves the request alone. deleteLater() lets a handler of the dialog that is still
        // running return first.
        sheet_.clear();
        sheet->hide();
        sheet->deleteLater();
    } else if (wanted && !sheet_) {
        auto* sheet = new QDialog(&window_);
        sheet_ = sheet;
        auto* layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new SettingsView(store_, prefs_, ws_, nullptr, [this] {
            dialogs_.close(kSheet);
            if (ws_.sheet() == kSheet) {
                ws_.setSheet(std::nullopt);
            }
        }));
        // Escape or the window's close control: nothing is written.
        connect(sheet, &QDialog::finished, this, [this, sheet] {
            if (sheet_ == sheet && ws_.sheet() == kSheet) {
                ws_.setSheet(std::nullopt);
            }
        });
        presentAsSheet(*sheet, dialogs_, store_.executor());
        sheet->show();
    }
}

}  // namespace pelkor
