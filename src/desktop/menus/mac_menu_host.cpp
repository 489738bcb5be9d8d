// mac_menu_host.cpp - What the menus ask the main window to present.
#include "desktop/menus/mac_menu_host.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "desktop/files/file_dialogs.h"
#include "desktop/model/job/job_panel.h"
#include "desktop/model/menus/mac_menu.h"
#include "desktop/style/ui_text.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

namespace {

// Turns flags in the menu state into dialogs on the window and sends the outcome back to that
// state or to the job panel. Each change of the menu state runs sync(), which opens a dialog when
// its flag is up and none of its kind exists yet. The dialogs do not block: their callbacks carry
// the chosen path or the typed fields back later. The guarded pointers fall to null when a dialog
// is deleted, which lets the next request open a fresh one.
QStringList exportFilters(ExportType type) {
    switch (type) {
        case ExportType::Svg:
            return {QStringLiteral("SVG (*.svg)")};
        case ExportType::Png:
            return {QStringLiteral("PNG (*.png)")};
        case ExportType::PlainText:
            break;
    }
    return {QStringLiteral("Text (*.txt *.gcode *.nc)"), QStringLiteral("* (*)")};
}

}  // namespace

MacMenuHost::MacMenuHost(MacMenu& menu, JobPanel* jobPanel, QWidget& window)
    : QObject(&window), menu_(menu), jobPanel_(jobPanel), window_(window) {
    menu_.setOpener([](const std::string& address) {
        QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
    });
    menuConnection_ = menu_.changed().connect([this] { sync(); });
}

MacMenuHost::~MacMenuHost() {
    // The connection goes first, so that clearing the opener cannot lead back into sync() while
    // the host is being torn down.
    menuConnection_.reset();
    menu_.setOpener({});
}

void MacMenuHost::sync() {
    // The state can change many times while a dialog is up or a file is being written, and each
    // change comes through here. The checks on the pointer and on writing keep those changes from
    // opening a second export dialog.
    if (menu_.showExport() && menu_.exportDoc() && !menu_.writing() && !exportDialog_) {
        exportDialog_ = openSaveFileDialog(
            &window_,
            {QStringLiteral("menuExportDialog"), exportFilters(menu_.exportType()),
             qs(menu_.exportName())},
            [this](const QString& path) { menu_.writeExport(path.toStdString()); },
            [this] {
                // While a write is under way the export state is still needed, so it is closed
                // here only when nothing is being written.
                if (!menu_.writing()) {
                    menu_.closeExport();  // the user's cancel says nothing
                }
            });
    }
    if (menu_.showRunGcode() && !runDialog_) {
        runDialog_ = openExistingFileDialog(
            &window_,
            {QStringLiteral("menuRunGcodeDialog"),
             {QStringLiteral("G-code (*.gcode *.nc *.gc *.ngc *.txt)"), QStringLiteral("* (*)")},
             {}},
            [this](const QString& path) {
                if (jobPanel_ != nullptr) {
                    jobPanel_->runFile(path.toStdString());
                }
            });
        // Qt emits finished for a choice and for a cancel alike. If the flag stayed up, the next
        // change of the state would open the dialog again once this one is gone.
        connect(runDialog_, &QDialog::finished, this, [this] { menu_.setShowRunGcode(false); });
    }
    if (menu_.showGrid() && !gridPrompt_) {
        openGridPrompt();
    }
}

void MacMenuHost::openGridPrompt() {
    auto* dialog = new QDialog(&window_);
    gridPrompt_ = dialog;
    dialog->setObjectName(QStringLiteral("gridPrompt"));
    // Deletion on close empties the guarded pointer, which is what allows the prompt to open
    // again.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(qs(macText("网格阵列", "Grid Array")));
    auto* column = new QVBoxLayout(dialog);
    auto* message =
        new QLabel(qs(macText("复制选中图形为网格", "Copies the selection into a grid")), dialog);
    column->addWidget(message);
    auto* form = new QFormLayout;
    // The label doubles as the placeholder, so an emptied field still says what belongs in it.
    auto field = [dialog, form](const char* name, const std::string& label,
                                const std::string& value) {
        auto* edit = new QLineEdit(qs(value), dialog);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setPlaceholderText(qs(label));
        form->addRow(qs(label), edit);
        return edit;
    };
    QLineEdit* cols = field("gridCols", macText("列数", "Columns"), menu_.gridCols());
    QLineEdit* rows = field("gridRows", macText("行数", "Rows"), menu_.gridRows());
    QLineEdit* gap = field("gridGap", macText("间距 mm", "Gap mm"), menu_.gridGap());
    column->addLayout(form);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("gridOk"));
    ok->setDefault(true);
    buttons->addButton(qs(macWorkspaceText("cancel")), QDialogButtonBox::RejectRole);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The order matters: the fields are stored before the array is made from the menu state, and
    // the flag is lowered before that too. Changes reported meanwhile do not open a second prompt,
    // because the dialog is deleted later from the event loop and its pointer is still set.
    connect(dialog, &QDialog::finished, this, [this, cols, rows, gap](int result) {
        // The fields keep what was typed, OK or not.
        menu_.setGridFields(cols->text().toStdString(), rows->text().toStdString(),
                            gap->text().toStdString());
        menu_.setShowGrid(false);
        if (result == QDialog::Accepted) {
            menu_.gridArray();
        }
    });
    // Returns at once; the result arrives in the finished handler above.
    dialog->open();
}

}  // namespace pelkor
