// file_dialogs.cpp - The program's file dialogs.
#include "desktop/files/file_dialogs.h"

#include <QCoreApplication>
#include <QPointer>

#include "desktop/files/store_file_screen.h"

namespace pelkor {
namespace {

// Main thread only, as the dialogs are.
FileDialogFolders& installedFolders() {
    // Built on the first call and kept until the program ends. setFileDialogFolders replaces the
    // whole value; a dialog already placed keeps the `chosen` it copied.
    static FileDialogFolders folders;
    return folders;
}

// Runs `dialog` to its end and deletes it: the path chosen, empty when cancelled or when its
// parent went meanwhile (and the dialog with it).
QString runModal(QFileDialog* dialog) {
    // exec() runs a nested event loop in which the parent, and the dialog with it, can be
    // destroyed. The QPointer then turns null, so the path is read only from a living dialog and
    // the delete below does nothing.
    const QPointer<QFileDialog> alive(dialog);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    const QString path = accepted && alive ? alive->selectedFiles().value(0) : QString();
    delete alive.data();
    return path;
}

// Shared setup of the two window-modal dialogs; the callers add the accept mode and call open().
// placeFileDialog connects first, and Qt runs slots in connection order, so the installed folder
// rule hears the path before `chosen` does.
QFileDialog* makeDialog(QWidget* window, const FileDialogOptions& options,
                        std::function<void(const QString&)> chosen) {
    QFileDialog* dialog = newFileDialog(window);
    dialog->setObjectName(options.objectName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setNameFilters(options.nameFilters);
    placeFileDialog(*dialog);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [chosen = std::move(chosen)](const QString& path) {
                         // Calling an empty std::function throws, so a caller may pass none.
                         if (chosen) {
                             chosen(path);
                         }
                     });
    return dialog;
}

}  // namespace

QFileDialog* newFileDialog(QWidget* parent) {
    // Set before the dialog is made: a desktop's dialog would be made with it and start listing.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    auto* dialog = new QFileDialog(parent);
    keepOffStoreFiles(*dialog);
    return dialog;
}

// Does not go through placeFileDialog: the dialog starts where Qt puts it, and the installed
// folder rule does not hear of the choice. The same holds for chooseFileToSave.
QString chooseFileToOpen(QWidget* parent, const QString& nameFilter) {
    QFileDialog* dialog = newFileDialog(parent);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(nameFilter);
    return runModal(dialog);
}

QString chooseFileToSave(QWidget* parent, const QString& name) {
    QFileDialog* dialog = newFileDialog(parent);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->selectFile(name);
    return runModal(dialog);
}

void setFileDialogFolders(FileDialogFolders folders) {
    installedFolders() = std::move(folders);
}

void placeFileDialog(QFileDialog& dialog) {
    const FileDialogFolders& folders = installedFolders();
    if (folders.start) {
        // An empty path means no preference and leaves Qt's own folder in place.
        if (const std::filesystem::path folder = folders.start(); !folder.empty()) {
            dialog.setDirectory(QString::fromStdString(folder.string()));
        }
    }
    if (folders.chosen) {
        // The callback is copied into the connection, so installing other folders later does not
        // change a dialog already open. The connection ends with the dialog.
        QObject::connect(&dialog, &QFileDialog::fileSelected, &dialog,
                         [chosen = folders.chosen](const QString& path) {
                             chosen(std::filesystem::path(path.toStdString()));
                         });
    }
}

QFileDialog* openSaveFileDialog(QWidget* window, const FileDialogOptions& options,
                                std::function<void(const QString&)> chosen,
                                std::function<void()> finished) {
    QFileDialog* dialog = makeDialog(window, options, std::move(chosen));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->selectFile(options.suggestedName);
    if (finished) {
        QObject::connect(dialog, &QFileDialog::finished, dialog,
                         [finished = std::move(finished)] { finished(); });
    }
    // open() returns at once and the answer comes through the signals, so they are connected
    // before it. The dialog deletes itself on closing: a caller that keeps the returned pointer
    // needs a QPointer.
    dialog->open();
    return dialog;
}

QFileDialog* openExistingFileDialog(QWidget* window, const FileDialogOptions& options,
                                    std::function<void(const QString&)> chosen) {
    QFileDialog* dialog = makeDialog(window, options, std::move(chosen));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->open();
    return dialog;
}

}  // namespace pelkor
