// main_tab_view.cpp - The phone-style interface: four tabs, the full-screen editor and six sheets.
#include "phone/main_tab_view.h"

#include <QDialog>
#include <QStackedLayout>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <utility>

#include "app/store/app_store.h"
#include "desktop/connect/connect_window.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "i18n/palette.h"
#include "phone/create/create_view.h"
#include "phone/device/console_view.h"
#include "phone/device/device_view.h"
#include "phone/device/monitor_view.h"
#include "phone/device/presets_view.h"
#include "phone/editor/editor_view.h"
#include "phone/home/history_view.h"
#include "phone/home/home_view.h"
#include "phone/me/app_settings_view.h"
#include "phone/me/profile_view.h"

namespace pelkor {

namespace {

using P = MainTabPresentation;

// The phone-screen text key of each tab's title.
const char* tabTitleKey(MainTab tab) {
    switch (tab) {
        case MainTab::Home:
            return "home";
        case MainTab::Create:
            return "create";
        case MainTab::Device:
            return "device";
        case MainTab::Me:
            return "me";
    }
    return "home";
}

// The phone-screen text key of each sheet's title.
const char* presentationTitleKey(P what) {
    // These keys go to phoneText for the window title in openSheet. The editor has a key too,
    // although sync never opens it as a sheet.
    switch (what) {
        case P::Editor:
            return "editor";
        case P::Connect:
            return "connect";
        case P::Monitor:
            return "jobMonitor";
        case P::Settings:
            return "settings";
        case P::History:
            return "history";
        case P::Console:
            return "console";
        case P::Presets:
            return "presets";
    }
    // Reached only by a value outside the enumerators; the return keeps the function defined for
    // it.
    return "editor";
}

// Freedesktop icon names standing for the tabs' symbols.
const char* tabIconName(MainTab tab) {
    // An icon theme may lack one of these names. QIcon::fromTheme then gives an empty icon and the
    // tab shows its text alone.
    switch (tab) {
        case MainTab::Home:
            return "go-home";
        case MainTab::Create:
            return "document-new";
        case MainTab::Device:
            return "computer";
        case MainTab::Me:
            return "user-identity";
    }
    return "";
}

}  // namespace

// Builds the screens once and wires them in a loop: a screen's callback changes model_, the model
// reports the change, and sync brings the tabs, the editor and the sheets in line with it.
// Callbacks therefore do not touch the widgets themselves. The tabs and the editor live as long as
// this view, while sheets are created when opened and deleted when closed.
MainTabView::MainTabView(AppStore& store, QWidget* parent)
    : QWidget(parent),
      store_(store),
      model_(store),
      stack_(new QStackedLayout(this)),
      tabs_(new QTabWidget(this)),
      editor_(nullptr) {
    tabs_->setTabPosition(QTabWidget::South);
    tabs_->setDocumentMode(true);
    tabs_->tabBar()->setExpanding(true);
    // The page order must match the numeric values of MainTab, because sync, retranslate and the
    // currentChanged handler convert between tab and index with a plain cast.
    for (MainTab tab : kMainTabs) {
        QWidget* page = nullptr;
        if (tab == MainTab::Home) {
            HomeActions actions;
            actions.openEditor = [this] { model_.openEditor(); };
            actions.createTab = [this] { model_.goToCreateTab(); };
            actions.connect = [this] { model_.openConnect(); };
            actions.device = [this] { model_.goToDeviceTab(); };
            actions.monitor = [this] { model_.openMonitor(); };
            home_ = new HomeView(store_, std::move(actions), tabs_);
            page = home_;
        } else if (tab == MainTab::Create) {
            create_ = new CreateView(
                store_, [this] { model_.openEditor(); }, tabs_);
            page = create_;
        } else if (tab == MainTab::Device) {
            DeviceViewHost host;
            host.onConnect = [this] { model_.openConnect(); };
            host.onConsole = [this] { model_.openConsole(); };
            host.onMonitor = [this] { model_.openMonitor(); };
            device_ = new DeviceView(store_, std::move(host), tabs_);
            page = device_;
        } else if (tab == MainTab::Me) {
            ProfileHost host;
            host.onSettings = [this] { model_.openSettings(); };
            host.onHistory = [this] { model_.openHistory(); };
            host.onUseSimulator = [this] { model_.useSimulator(); };
            profile_ = new ProfileView(store_, std::move(host), tabs_);
            page = profile_;
        }
        // The title stays empty here; retranslate sets it below and again when the store's state
        // changes.
        tabs_->addTab(page, QIcon::fromTheme(QString::fromLatin1(tabIconName(tab))), QString());
    }
    // Connected after the pages are added, because QTabWidget already emits currentChanged when
    // the first tab goes in, and that must not reach the model as a choice by the user.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        // syncing_ marks index changes made by sync itself, which came from the model and need not
        // go back. The index is -1 when there is no current tab.
        if (!syncing_ && index >= 0) {
            model_.selectTab(static_cast<MainTab>(index));
        }
    });

    EditorHost host;
    host.dismiss = [this] { model_.setOpen(P::Editor, false); };
    host.onMonitor = [this] { model_.editorOpensMonitor(); };
    host.openConnect = [this] { model_.openConnect(); };
    // Presets open over the editor as a sheet. The editor learns that they were closed from sync,
    // not from this callback.
    host.openPresets = [this] { model_.setOpen(P::Presets, true); };
    editor_ = new EditorView(store_, std::move(host), this);

    // The stacked layout shows one of its two widgets at a time, so the editor fills the whole
    // view and keeps its state while hidden.
    stack_->addWidget(tabs_);
    stack_->addWidget(editor_);

    // Model changes drive what is open and selected; store changes only refresh the tab titles.
    modelConnection_ = model_.changed().connect([this] { sync(); });
    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::OtherState)) {
            retranslate();
        }
    });
    // The two calls bring the new widgets to the current state, as no change has been reported
    // yet.
    retranslate();
    sync();
}

MainTabView::~MainTabView() {
    // The sheets are children of this view, so otherwise they would be deleted by the QWidget
    // destructor, after model_ is gone, although their handlers use it. Each slot is emptied
    // before its sheet is deleted, so nothing can find a half-destroyed dialog there.
    for (QDialog*& sheet : sheets_) {
        delete std::exchange(sheet, nullptr);
    }
}

QString MainTabView::tabText(MainTab tab, bool title) const {
    return title ? phoneText(store_, tabTitleKey(tab))
                 : QString::fromStdString(model_.tabLabel(tab));
}

void MainTabView::retranslate() {
    for (MainTab tab : kMainTabs) {
        tabs_->setTabText(static_cast<int>(tab), QString::fromStdString(model_.tabLabel(tab)));
    }
}

QWidget* MainTabView::editorCover() const {
    return editor_;
}

bool MainTabView::editorShown() const {
    // This asks the layout and not the model, so it tells what is on screen as of the last sync.
    return stack_->currentWidget() == editor_;
}

QDialog* MainTabView::sheet(MainTabPresentation what) const {
    // The slot index is the enum value. Slots start as null and return to null when sync closes
    // the sheet; the editor's slot stays null.
    return sheets_[static_cast<std::size_t>(what)];
}

// Called by sync when a presentation is open in the model but has no dialog yet. The screen inside
// gets a close callback that rejects the dialog, which leads through the finished signal to the
// model and from there back to sync.
void MainTabView::openSheet(MainTabPresentation what) {
    auto* sheet = new QDialog(this);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setWindowTitle(phoneText(store_, presentationTitleKey(what)));
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 0);
    if (what == P::Connect) {
        // The same window the desktop opens; its own Close closes the sheet.
        column->addWidget(new ConnectWindow(store_, nullptr, defaultConnectWindowServices()));
        sheet->resize(ConnectWindow::kNormalSize);
    } else if (what == P::History) {
        column->addWidget(new HistoryView(
            store_, [sheet] { sheet->reject(); }, sheet));
        sheet->resize(400, 520);
    } else if (what == P::Monitor) {
        column->addWidget(new MonitorView(store_, [sheet] { sheet->reject(); }));
        sheet->resize(420, 720);
    } else if (what == P::Console) {
        column->addWidget(new ConsoleView(store_, [sheet] { sheet->reject(); }));
        sheet->resize(400, 560);
    } else if (what == P::Settings) {
        column->addWidget(new AppSettingsView(store_, [sheet] { sheet->reject(); }));
        sheet->resize(420, 720);
    } else if (what == P::Presets) {
        column->addWidget(new PresetsView(store_, [sheet] { sheet->reject(); }));
        sheet->resize(400, 640);
    }
    // However the sheet goes (its close button, Escape, the window's close), its flag goes too.
    connect(sheet, &QDialog::finished, this, [this, what] { model_.setOpen(what, false); });
    // Stored before the dialog is shown, so a sync that runs during opening finds the slot filled
    // and does not create a second sheet.
    sheets_[static_cast<std::size_t>(what)] = sheet;
    sheet->open();
}

// Can run at any time and repeatedly: it compares the model with the widgets and changes only what
// differs among the sheets. Opening and closing go through here, whoever asked for them.
void MainTabView::sync() {
    // Setting the index below emits currentChanged, which would otherwise call selectTab from
    // within a model change.
    syncing_ = true;
    tabs_->setCurrentIndex(static_cast<int>(model_.tab()));
    for (int i = 0; i < tabs_->count(); ++i) {
        // An invalid colour leaves the tab to the palette, so it follows theme changes.
        tabs_->tabBar()->setTabTextColor(
            i, i == tabs_->currentIndex() ? toQColor(Palette::accent) : QColor());
    }
    syncing_ = false;
    // The cast gives both branches a common type, since EditorView and QTabWidget pointers do not
    // convert to each other.
    stack_->setCurrentWidget(model_.isOpen(P::Editor) ? static_cast<QWidget*>(editor_) : tabs_);
    EditorModel& editor = editor_->model();
    editor.setShown(model_.isOpen(P::Editor));
    // The editor's asks end with the sheets: a closed connection sheet may bring another bed.
    if (editor.showConnect && !model_.isOpen(P::Connect)) {
        editor.connectClosed();
    }
    if (editor.showPresets && !model_.isOpen(P::Presets)) {
        editor.presetsClosed();
    }
    for (P what : kMainTabPresentations) {
        if (what == P::Editor) {
            continue;
        }
        // A reference, so that emptying it below clears the slot in the array. For History, flag
        // set and slot null opens a sheet, flag clear and slot filled closes it, and the other two
        // combinations need nothing.
        QDialog*& sheet = sheets_[static_cast<std::size_t>(what)];
        const bool open = model_.isOpen(what);
        if (open && sheet == nullptr) {
            openSheet(what);
        } else if (!open && sheet != nullptr) {
            // The slot is cleared first, so a nested sync does not close the dialog twice. Hiding
            // a QDialog does not emit finished, and deletion is deferred because this code may be
            // running inside that dialog's own signal.
            QDialog* closing = std::exchange(sheet, nullptr);
            closing->hide();
            closing->deleteLater();
        }
    }
}

}  // namespace pelkor
