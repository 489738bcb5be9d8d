// file_dialogs.h - The window-modal file dialogs of the desktop screens: shown with open(), so
// the event loop keeps running and a test can find the dialog and answer it.
#pragma once

#include <functional>

#include <QFileDialog>
#include <QString>
#include <QStringList>

namespace pelkor {

struct FileDialogOptions {
    QString objectName;
    QStringList nameFilters;
    QString suggestedName;  // save dialogs only
};

// A save dialog over `window`: `chosen` gets the picked path, `finished` runs when the dialog
// closes either way (after `chosen`). The dialog deletes itself on close.
QFileDialog* openSaveFileDialog(QWidget* window, const FileDialogOptions& options,
                                std::function<void(const QString&)> chosen,
                                std::function<void()> finished = {});
// An open dialog for one existing file.
QFileDialog* openExistingFileDialog(QWidget* window, const FileDialogOptions& options,
                                    std::function<void(const QString&)> chosen);

}  // namespace pelkor
