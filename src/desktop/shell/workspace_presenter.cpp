// workspace_presenter.cpp - Everything the workspace window presents over itself.
#include "desktop/shell/workspace_presenter.h"

#include <QDesktopServices>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>

#include "app/import/import_blob.h"
#include "app/services/job_runner.h"
#include "app/store/app_store.h"
#include "desktop/bars/styled_icon.h"
#include "desktop/connect/connect_window.h"
#include "desktop/dialogs/mac_dialogs.h"
#include "desktop/dialogs/mac_text_dialog.h"
#include "desktop/dialogs/workspace_sheet.h"
#include "desktop/files/file_dialogs.h"
#include "desktop/files/mac_open_sheet_view.h"
#include "desktop/laser/mac_laser_tool_sheet.h"
#include "desktop/model/files/mac_file.h"
#include "desktop/model/job/job_origin.h"
#include "desktop/model/job/start_checklist.h"
#include "desktop/model/laser/laser_tool_sheet.h"
#include "desktop/model/prefs/mac_prefs.h"
#include "desktop/model/shell/mac_oob_toast.h"
#include "desktop/model/shell/workspace_sheets.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/shell/mac_about_view.h"
#include "desktop/style/message_box_title.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "i18n/mac_i18n.h"
#include "phone/create/create_view.h"
#include "phone/device/monitor_view.h"
#include "phone/device/presets_view.h"
#include "phone/home/history_view.h"
#include "phone/main_tab_view.h"
#include "phone/me/app_settings_view.h"

namespace pelkor {

namespace {

// The phone-style view's way back: its title follows the language and its icon the theme.
class DesktopButton final : public QPushButton {
  public:
    explicit DesktopButton(QWidget* parent) : QPushButton(parent) { refresh(); }

    void refresh() {
        setText(qs(macText("桌面版", "Desktop")));
        // The image is drawn for a dark or a light palette and does not adapt by itself, so it has
        // to be made again after a palette change.
        setIcon(QIcon(
            QPixmap::fromImage(styledIconImage("macwindow", 16, true, isDarkPalette(palette())))));
    }

  protected:
    void changeEvent(QEvent* event) override {
        QPushButton::changeEvent(event);
        if (event->type() == QEvent::PaletteChange) {
            refresh();
        }
    }
};

}  // namespace

WorkspacePresenter::WorkspacePresenter(AppStore& store, MacWS& ws, MacPrefs& prefs,
                                       MacDialogs& dialogs, MacFile& file, QWidget& host)
    : QObject(&host),
      store_(store),
      ws_(ws),
      prefs_(prefs),
      dialogs_(dialogs),
      file_(file),
      host_(host) {
    // The handlers below write back to the workspace state, and such a write can come through here
    // again while a sync is still running. Each step therefore has to bring its own members up to
    // date before it writes.
    wsConnection_ = ws_.changed().connect([this](WsChange change) {
        if (touches(change, WsChange::Panels)) {
            sync();
        }
    });
    // Presents whatever the state already asks for, since no change signal will come for it.
    sync();
}

WorkspacePresenter::~WorkspacePresenter() {
    // The connections go first, so that no state change during the deletions can start a sync on a
    // half-dismantled presenter. The dialogs are children of the host's window, which may live on,
    // so they are deleted here; a QPointer whose dialog is already gone gives null, which delete
    // accepts.
    wsConnection_.reset();
    classicConnection_.reset();
    delete sheet_.data();
    delete openSheet_.data();
    delete importer_.data();
    delete confirmation_.data();
}

// Null while the sheet holds another screen, or none.
HistoryView* WorkspacePresenter::history() const {
    return dynamic_cast<HistoryView*>(sheetScreen_.data());
}

CreateView* WorkspacePresenter::createView() const {
    return dynamic_cast<CreateView*>(sheetScreen_.data());
}

// Brings what is on screen in line with the workspace state. Each step compares the wish with what
// is shown and acts on the difference only, so running it again without a change does nothing.
void WorkspacePresenter::sync() {
    syncSheet();
    syncOpenSheet();
    syncClassic();
    syncImporter();
    syncConfirmation();
}

// A requested name is tried in order: as a dialog window of its own, as the text dialog, then as a
// screen inside the shared sheet.
void WorkspacePresenter::syncSheet() {
    if (routeDialogSheet(ws_, [this](const std::string& kind) { dialogs_.open(kind); })) {
        return;  // the clearing came back through sync already
    }
    if (syncTextDialog()) {
        return;
    }
    const std::optional<std::string>& name = ws_.sheet();
    if (!name) {
        shownSheet_.reset();
        if (sheet_) {
            sheet_->hide();
            // The request is often cleared by a button inside this very sheet, so the sheet must
            // outlive the click: it is hidden now and deleted from the event loop. The pointer is
            // nulled at once, so that a new request builds a fresh sheet instead of reusing the
            // dying one.
            sheet_->deleteLater();
            sheet_ = nullptr;
        }
        return;
    }
    if (!sheet_) {
        sheet_ = new QDialog(host_.window());
        sheet_->setAttribute(Qt::WA_DeleteOnClose, false);
        auto* layout = new QVBoxLayout(sheet_);
        auto* bar = new QHBoxLayout;
        sheetCancel_ = new QPushButton(sheet_);
        bar->addWidget(sheetCancel_);
        bar->addStretch(1);
        layout->addLayout(bar);
        sheetText_ = new QLabel(sheet_);
        sheetText_->setAlignment(Qt::AlignCenter);
        sheetText_->setWordWrap(true);
        layout->addWidget(sheetText_, 1);
        // Closing only clears the request; the sheet itself is taken down when that change comes
        // back through sync.
        connect(sheetCancel_, &QPushButton::clicked, this, [this] { ws_.setSheet(std::nullopt); });
        // Escape and the window's close button dismiss it like Cancel.
        connect(sheet_, &QDialog::rejected, this, [this] { ws_.setSheet(std::nullopt); });
        presentAsSheet(*sheet_, dialogs_, store_.executor());
    }
    // When one name replaces another, the dialog stays up and only its content is exchanged.
    fillSheet(*name);
    if (!sheet_->isVisible()) {
        sheet_->show();
    }
}

// True when the request belongs to the text dialog, which ends syncSheet there; false lets it go
// on to the shared sheet. A text dialog that is no longer wanted is removed on the way.
bool WorkspacePresenter::syncTextDialog() {
    const std::optional<std::string>& name = ws_.sheet();
    const bool wanted = name && sheetRoute(*name).kind == SheetKind::TextDialog;
    if (!wanted) {
        if (textDialog_) {
            textDialog_->hide();
            textDialog_->deleteLater();
            textDialog_ = nullptr;
        }
        return false;
    }
    // The shared sheet gives way first, so that the two are not up together. Forgetting
    // shownSheet_ makes a later request for the same name fill the new sheet instead of being
    // taken for already shown.
    if (sheet_) {
        sheet_->hide();
        sheet_->deleteLater();
        sheet_ = nullptr;
        shownSheet_.reset();
    }
    if (!textDialog_) {
        auto* dialog = new MacTextDialog(store_, prefs_, ws_, host_.window());
        textDialog_ = dialog;
        // Escape or the window's close control end the request as Cancel does.
        connect(dialog, &QDialog::finished, this, [this] {
            // The dialog may finish after the request has moved on: if the state already names
            // "history", clearing it here would close that sheet too.
            if (ws_.sheet() == "textdlg") {
                ws_.setSheet(std::nullopt);
            }
        });
        presentAsSheet(*dialog, dialogs_, store_.executor());
        dialog->show();
    }
    return true;
}

// Puts the named screen into the sheet and sizes the sheet for it. Needs sheet_ with its Cancel
// button and text label already built.
void WorkspacePresenter::fillSheet(const std::string& name) {
    // Sync runs on each panel change; without this return the screen would be rebuilt, losing what
    // the user had entered or scrolled to.
    if (shownSheet_ == name) {
        return;
    }
    shownSheet_ = name;
    const SheetRoute route = sheetRoute(name);
    sheetCancel_->setText(qs(macWorkspaceText("cancel")));
    // This also turns sheetScreen_ null. A name that matches no branch below leaves it null, and
    // that is what brings up the text instead of a screen.
    delete sheetScreen_.data();
    auto closeSheet = [this] { ws_.setSheet(std::nullopt); };
    // The job history keeps its own Cancel; for the monitor and the presets the sheet's own
    // Cancel stands for the screen's.
    bool ownCancel = false;
    if (name == "history") {
        sheetScreen_ = new HistoryView(store_, closeSheet, sheet_);
        ownCancel = true;
    } else if (name == "cases") {
        // The phone-style Create screen; opening a design closes the sheet.
        sheetScreen_ = new CreateView(
            store_, [this] { openEditorFromCases(); }, sheet_);
    } else if (name == "monitor") {
        auto* monitor = new MonitorView(store_, closeSheet, sheet_);
        monitor->cancelButton()->hide();
        sheetScreen_ = monitor;
    } else if (name == "appsettings") {
        // The phone-style settings screen; its Save closes the sheet.
        sheetScreen_ = new AppSettingsView(store_, closeSheet, sheet_);
        ownCancel = true;
    } else if (isLaserToolSheet(name)) {
        auto* tools =
            new MacLaserToolSheet(store_, ws_, name, prefs_.fontScale(), closeSheet, sheet_);
        sheet_->setWindowTitle(tools->title()->text());
        sheetScreen_ = tools;
    } else if (name == "connect") {
        // The connection window, held by the sheet: its close light closes the sheet.
        sheetScreen_ = new ConnectWindow(store_, &ws_, defaultConnectWindowServices(), sheet_);
        ownCancel = true;
    } else if (name == "about") {
        sheetScreen_ = new MacAboutView(
            [](const std::string& address) {
                QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
            },
            sheet_);
    } else if (name == "presets") {
        auto* presets = new PresetsView(store_, closeSheet, sheet_);
        presets->cancelButton()->hide();
        sheetScreen_ = presets;
    }
    // The sheet's button shows only when the route asks for one and the screen brings none:
    // "history" sets ownCancel, so it is hidden there, while "monitor" hides the screen's button
    // and leaves this one to the route.
    sheetCancel_->setVisible(route.cancelButton && !ownCancel);
    sheetText_->setVisible(sheetScreen_ == nullptr);
    if (sheetScreen_) {
        sheet_->layout()->addWidget(sheetScreen_);
    } else {
        // The other screens are not built into the desktop yet: each says so under its name.
        sheetText_->setText(qs(name) + QStringLiteral("\n\n") + qs(sheetNotBuiltText()));
    }
    const QWidget* main = dialogs_.mainWindow();
    // Stays empty when there is no main window, and sheetSize then works without its measure.
    std::optional<WindowSize> mainSize;
    if (main != nullptr) {
        mainSize =
            WindowSize{static_cast<double>(main->width()), static_cast<double>(main->height())};
    }
    const SheetSize size = sheetSize(name, ws_.connectMin(), ws_.connectMax(), mainSize);
    sheet_->setMinimumSize(static_cast<int>(size.minW), static_cast<int>(size.minH));
    // A side without a fixed size is free to grow and starts at its minimum. With w = 700 and no
    // h, the width is capped at 700 and opens at 700, while the height has no cap and opens at
    // minH.
    sheet_->setMaximumSize(size.w ? static_cast<int>(*size.w) : QWIDGETSIZE_MAX,
                           size.h ? static_cast<int>(*size.h) : QWIDGETSIZE_MAX);
    sheet_->resize(static_cast<int>(size.w.value_or(size.minW)),
                   static_cast<int>(size.h.value_or(size.minH)));
}

// Called from inside the Create screen. Clearing the request only schedules the sheet's deletion,
// so the calling screen is still alive when this returns.
void WorkspacePresenter::openEditorFromCases() {
    // The new design is the workspace's project now: shown whole, nothing selected.
    ws_.setSheet(std::nullopt);
    ws_.setSel({});
    ws_.fitToBed();
}

// The flag and the dialog are kept in step both ways: raising the flag builds the dialog, lowering
// it rejects the dialog, and a dialog the user closes lowers the flag.
void WorkspacePresenter::syncOpenSheet() {
    if (ws_.showOpen() && !openSheet_) {
        openSheet_ = new MacOpenSheetView(
            store_, store_.executor(),
            [this](const std::string& id) { file_.openLibraryProject(id); }, host_.window());
        presentAsSheet(*openSheet_, dialogs_, store_.executor());
        connect(openSheet_, &QDialog::finished, this, [this] {
            // The pointer is cleared before the flag. The sync that setShowOpen may trigger then
            // finds neither flag nor dialog and does nothing, rather than rejecting a dialog that
            // has just finished.
            if (openSheet_) {
                openSheet_->deleteLater();
                openSheet_ = nullptr;
            }
            ws_.setShowOpen(false);
        });
        openSheet_->show();
    } else if (!ws_.showOpen() && openSheet_) {
        openSheet_->reject();
    }
}

// The phone-style view is a plain child widget covering the host, not a dialog, so its place and
// stacking are set by hand in placeCover.
void WorkspacePresenter::syncClassic() {
    if (ws_.showClassic() && !classic_) {
        classic_ = new QWidget(&host_);
        auto* layout = new QVBoxLayout(classic_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // The button has a row of its own at the top trailing corner, so that it never covers
        // what the phone screens put in their own corner (the messages bell).
        auto* buttonRow = new QHBoxLayout;
        buttonRow->setContentsMargins(8, 8, 8, 4);
        buttonRow->addStretch(1);
        auto* desktop = new DesktopButton(classic_);
        desktopButton_ = desktop;
        desktopButton_->setObjectName(QStringLiteral("desktopButton"));
        // The slot holds a bare pointer to the button, so this connection must be reset before the
        // cover is deleted, as the branch below does.
        classicConnection_ = store_.changed().connect([desktop](StoreChange change) {
            if (touches(change, StoreChange::OtherState)) {
                desktop->refresh();
            }
        });
        connect(desktopButton_, &QPushButton::clicked, this, [this] { ws_.setShowClassic(false); });
        buttonRow->addWidget(desktopButton_);
        layout->addLayout(buttonRow);
        classicTabs_ = new MainTabView(store_, classic_);
        layout->addWidget(classicTabs_, 1);
        // A child widget paints no background of its own by default; without this the workspace
        // would show through the gaps.
        classic_->setAutoFillBackground(true);
        placeCover();
        classic_->show();
        classic_->raise();
    } else if (!ws_.showClassic() && classic_) {
        classicConnection_.reset();
        classic_->hide();
        classic_->deleteLater();
        classic_ = nullptr;
        classicTabs_ = nullptr;
        desktopButton_ = nullptr;
    }
    // The wish for the device tab is kept until the tabs exist and is used up once, so a later
    // sync does not pull the user back to that tab.
    if (classicTabs_ && std::exchange(classicDevice_, false)) {
        classicTabs_->model().goToDeviceTab();
    }
}

// The wish is noted before the cover is asked for, since syncClassic reads it. With the cover
// already up, the flag would not change and might bring no sync, so syncClassic is called
// directly.
void WorkspacePresenter::showClassicDevice() {
    classicDevice_ = true;
    if (ws_.showClassic()) {
        syncClassic();
    } else {
        ws_.setShowClassic(true);  // the cover comes through sync
    }
}

// No layout holds the cover, so this has to run again whenever the host changes size. Does nothing
// while the cover is down.
void WorkspacePresenter::placeCover() {
    if (!classic_) {
        return;
    }
    classic_->setGeometry(host_.rect());
    classic_->raise();
}

// Works like the open sheet: the flag and the dialog follow each other, and the finished handler
// clears the pointer before the flag. open() returns at once, so the chosen path arrives through
// fileSelected.
void WorkspacePresenter::syncImporter() {
    if (ws_.showImporter() && !importer_) {
        importer_ = newFileDialog(host_.window());
        importer_->setWindowModality(Qt::WindowModal);
        importer_->setFileMode(QFileDialog::ExistingFile);
        importer_->setAcceptMode(QFileDialog::AcceptOpen);
        QStringList filters;
        for (const std::string& filter : importerNameFilters()) {
            filters << qs(filter);
        }
        importer_->setNameFilters(filters);
        placeFileDialog(*importer_);
        connect(importer_, &QFileDialog::fileSelected, this, [this](const QString& path) {
            file_.openURL(std::filesystem::path(path.toStdString()));
        });
        connect(importer_, &QDialog::finished, this, [this] {
            if (importer_) {
                importer_->deleteLater();
                importer_ = nullptr;
            }
            ws_.setShowImporter(false);
        });
        importer_->open();
    } else if (!ws_.showImporter() && importer_) {
        importer_->reject();
    }
}

// Asks before a job starts. confirmShown_ remembers the last wish acted on, so repeated syncs
// neither stack a second question nor rebuild the one that is up.
void WorkspacePresenter::syncConfirmation() {
    const bool wanted = ws_.confirmStart();
    if (wanted == confirmShown_) {
        return;
    }
    confirmShown_ = wanted;
    // The request was withdrawn from elsewhere: the question goes away unanswered and no job
    // starts.
    if (!wanted) {
        if (confirmation_) {
            confirmation_->hide();
            confirmation_->deleteLater();
            confirmation_ = nullptr;
        }
        return;
    }
    confirmation_ = new QMessageBox(host_.window());
    confirmation_->setWindowModality(Qt::WindowModal);
    confirmation_->setIcon(QMessageBox::Warning);
    confirmation_->setText(qs(macWorkspaceText("startJobQ")));
    confirmation_->setInformativeText(qs(startConfirmationMessage(store_.keyValueStore())));
    QPushButton* start =
        confirmation_->addButton(qs(macWorkspaceText("start")), QMessageBox::AcceptRole);
    confirmation_->addButton(qs(macWorkspaceText("cancel")), QMessageBox::RejectRole);
    keepTitleWhole(*confirmation_);
    connect(confirmation_, &QMessageBox::finished, this, [this, start] {
        // The answer is read while the box still exists. Cancel and Escape both leave another
        // button than Start as the clicked one, so they give false.
        const bool go = confirmation_ && confirmation_->clickedButton() == start;
        if (confirmation_) {
            confirmation_->deleteLater();
            confirmation_ = nullptr;
        }
        // Both marks are lowered before the job starts: the sync triggered by setConfirmStart
        // finds wanted and shown equal and returns, and the start runs with the question already
        // cleared away.
        confirmShown_ = false;
        ws_.setConfirmStart(false);
        if (go) {
            store_.jobs().start();
        }
    });
    confirmation_->open();
    // The notice lies over the canvas while the question is up; it changes nothing of it. It
    // judges the design as the start would run it. A refusal of an earlier start stays until a
    // run makes it stale.
    if (MacOOBToast* toast = MacOOBToast::shared()) {
        // The optional keeps the project alive for the call below, which gets a null pointer when
        // there is no project to judge.
        const std::optional<Project> started = projectAsStarted(ws_);
        warnIfShapesOutsideWorkArea(started ? &*started : nullptr, store_.keyValueStore(), *toast);
    }
}

}  // namespace pelkor
