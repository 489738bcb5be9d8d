// file_dialogs.cpp - The window-modal file dialogs of the desktop screens.
#include "desktop/files/file_dialogs.h"

namespace pelkor {
namespace {

// Main thread only, as the dialogs are.
FileDialogFolders& installedFolders() {
    static FileDialogFolders folders;
    return folders;
}

QFileDialog* makeDialog(QWidget* window, const FileDialogOptions& options,
                        std::function<void(const QString&)> chosen) {
    auto* dialog = new QFileDialog(window);
    dialog->setObjectName(options.objectName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setNameFilters(options.nameFilters);
    placeFileDialog(*dialog);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [chosen = std::move(chosen)](const QString& path) {
                         if (chosen) {
                             chosen(path);
                         }
                     });
    return dialog;
}

}  // namespace

void setFileDialogFolders(FileDialogFolders folders) {
    installedFolders() = std::move(folders);
}

void placeFileDialog(QFileDialog& dialog) {
    const FileDialogFolders& folders = installedFolders();
    if (folders.start) {
        if (const std::filesystem::path folder = folders.start(); !folder.empty()) {
            dialog.setDirectory(QString::fromStdString(folder.string()));
        }
    }
    if (folders.chosen) {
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
