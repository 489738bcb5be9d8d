// mac_device_settings_view.cpp - The device settings dialog: tab strip, page and Cancel/OK.
#include "desktop/dialogs/mac_device_settings_view.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "app/store/app_store.h"
#include "desktop/dialogs/device_settings_pages.h"
#include "desktop/dialogs/mac_dialogs.h"
#include "desktop/dialogs/scan_offset_table.h"
#include "desktop/files/file_dialogs.h"
#include "desktop/house/lb_dialog_body.h"
#include "desktop/house/lb_tabs.h"
#include "desktop/model/dialogs/device_settings.h"
#include "desktop/model/prefs/mac_prefs.h"
#include "desktop/style/ui_text.h"
#include "platform/store_file_guard.h"

namespace pelkor {

namespace {
// Hosts the device settings as a tab strip above a page that is built anew for each tab, all
// editing one working copy held in model_. A click on a tab only writes the preference; the
// preference's change signal then leads to showTab(), which swaps the page. The copy is loaded and
// the first page built when the view first shows, and OK writes the copy before closing. Store
// changes and CSV imports reach the visible controls through pages_->sync().
constexpr int kMinWidth = 820;
constexpr int kMinHeight = 420;
constexpr int kInset = 14;
}  // namespace

MacDeviceSettingsView::MacDeviceSettingsView(AppStore& store, MacPrefs& prefs, MacWS& ws,
                                             DialogFrames* frames, std::function<void()> close,
                                             QWidget* parent)
    : QWidget(parent),
      store_(store),
      prefs_(prefs),
      frames_(frames),
      close_(std::move(close)),
      model_(std::make_unique<DeviceSettings>(store, ws)),
      pages_(std::make_unique<DeviceSettingsPages>(store, *model_)) {
    tabs_ = new LBTabs({{"dims", "", macTextFor(store_, "尺寸 / 单位", "Dimensions / Units")},
                        {"basic", "", macTextFor(store_, "基本设置", "Basic Settings")},
                        {"gcode", "", QStringLiteral("GCode")},
                        {"more", "", macTextFor(store_, "其他设置", "Additional Settings")}});
    tabs_->onSelect = [this](const std::string& id) { prefs_.setDeviceTab(id); };
    // The tab lives in the preferences: a change from anywhere shows its page once shown.
    prefsConnection_ = prefs_.changed().connect([this](PrefsChange change) {
        // body_ is null until the first show, and a tab chosen before then is picked up by
        // showTab() later. Comparing keys avoids rebuilding the page, and its controls, when
        // another dialog preference changes.
        if (touches(change, PrefsChange::Dialog) && body_ != nullptr &&
            body_->key() != "device." + prefs_.deviceTab()) {
            showTab();
        }
    });
    pages_->onImport = [this] { importScanCsv(); };
    pages_->onExport = [this] { exportScanCsv(); };
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kInset, kInset, kInset, kInset);
    // Created without a parent; adding it to the layout makes it a child of this view, which then
    // frees it. The tab strip gets its parent the same way.
    frame_ = new QWidget;
    frame_->setMinimumSize(kMinWidth, kMinHeight);
    outer->addWidget(frame_);
    auto* layout = new QVBoxLayout(frame_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(tabs_, 0, Qt::AlignLeading);
    // Values a running read stores show as they come, and its end relabels the button.
    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        // The profile, the language and the flash a read of the controller ends with.
        if (touchesBeyond(change, kMachineReports)) {
            pages_->sync();
        }
    });
}

MacDeviceSettingsView::~MacDeviceSettingsView() {
    // Both handlers use pages_ or body_, so the connections end before any member is destroyed.
    prefsConnection_.reset();
    storeConnection_.reset();
}

void MacDeviceSettingsView::showEvent(QShowEvent* event) {
    // Show events can come again for the same view, and loading a second time would replace the
    // user's edits. The load comes before showTab() because the new controls take their values
    // from the copy.
    if (!model_->loaded()) {
        model_->loadOnAppear();
        showTab();
    }
    QWidget::showEvent(event);
}

void MacDeviceSettingsView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The script editors have fixed heights that the layout cannot stretch, so they are recomputed
    // from the visible height on each resize.
    if (body_ != nullptr && shownPage_ == "gcode") {
        const int e = static_cast<int>(DeviceSettings::gcodeEditorHeight(body_->visibleHeight()));
        for (QPlainTextEdit* editor : pages_->scriptEditors()) {
            editor->setFixedHeight(e);
        }
    }
}

void MacDeviceSettingsView::showTab() {
    const std::string tab = prefs_.deviceTab();
    tabs_->setSelected(tab);
    const std::string page = DeviceSettings::pageOf(tab);
    if (body_ != nullptr) {
        // Deletion waits for the event loop, so hiding takes the old body off the screen and out
        // of the layout's reckoning at once. body_ keeps pointing to it until the new body is
        // made, as the GCode branch still reads its visible height.
        body_->hide();
        body_->deleteLater();
    }
    // Has to run before the page is built; afterwards it would drop the new page's controls.
    pages_->clear();
    QWidget* content = nullptr;
    if (page == "basic") {
        content = pages_->basicPage();
    } else if (page == "gcode") {
        // The first page has no earlier body to measure, so the room is estimated from the view: a
        // height of 620 offers 500.
        const int offered = body_ != nullptr ? body_->visibleHeight() : height() - 120;
        content = pages_->gcodePage(DeviceSettings::gcodeEditorHeight(offered));
    } else if (page == "more") {
        content = pages_->morePage();
    } else {
        // Also the fallback for a page name that none of the branches above knows.
        content = pages_->dimsPage();
    }
    shownPage_ = page;
    const auto ok = [this] {
        // The copy is written before close_() ends the dialog. The body also receives close_ by
        // itself, which leaves without writing.
        model_->ok();
        close_();
    };
    // The key is built from the tab, not the page, and is what the preference handler compares to
    // tell whether the right page is showing.
    body_ = new LBDialogBody(store_, frames_, "device." + tab, content, close_, ok, frame_);
    static_cast<QVBoxLayout*>(frame_->layout())->addWidget(body_, 1);
}

void MacDeviceSettingsView::importScanCsvFrom(const std::filesystem::path& file) {
    // A returned text is the reason for a refusal; an empty result means the file was taken.
    if (const std::optional<std::string> refused = model_->importCsvFile(file)) {
        store_.setFlash(*refused);
    }
    // The table exists only while a page that contains it is shown, and the import itself does not
    // depend on it.
    if (pages_->scanTable() != nullptr) {
        pages_->scanTable()->rebuild();
    }
    pages_->sync();
}

void MacDeviceSettingsView::importScanCsv() {
    const QString file = chooseFileToOpen(this, QStringLiteral("CSV (*.csv);;Text (*.txt);;* (*)"));
    // An empty name means the file dialog was cancelled.
    if (!file.isEmpty()) {
        importScanCsvFrom(file.toStdString());
    }
}

void MacDeviceSettingsView::exportScanCsv() {
    const QString file = chooseFileToSave(this, QStringLiteral("scan-offsets.csv"));
    // Truncated, the store would be lost.
    if (file.isEmpty() || isStoreFile(file.toStdString())) {
        return;
    }
    // The outcome is not reported.
    QFile out(file);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const std::string csv = model_->exportCsv();
        out.write(csv.data(), static_cast<qint64>(csv.size()));
    }
}

QDialog* makeDeviceSettingsSheet(AppStore& store, MacPrefs& prefs, MacWS& ws, MacDialogs& dialogs,
                                 QWidget* parent) {
    auto* sheet = new QDialog(parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Becomes null once the sheet is deleted, so the close callback can run late without touching
    // a dead dialog. `dialogs` is captured by reference and must outlive the sheet.
    QPointer<QDialog> guard(sheet);
    auto* view = new MacDeviceSettingsView(store, prefs, ws, &dialogs.frames(), [&dialogs, guard] {
        // Marks the kind as closed and closes a registered window of that kind; the sheet itself
        // is closed through the guard.
        dialogs.close("device");
        if (guard) {
            guard->close();
        }
    });
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    // Returned without being shown. The caller shows it but must not delete it after closing,
    // since the sheet frees itself together with the view.
    return sheet;
}

}  // namespace pelkor
