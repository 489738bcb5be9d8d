// file_dialogs.h - The window-modal file dialogs of the desktop screens: shown with open(), so
// the event loop keeps running and a test can find the dialog and answer it.
#pragma once

#include <filesystem>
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

// Where the desktop's file dialogs start, and what hears of a file chosen in one: the application
// installs its document controller's rule; with nothing installed a dialog starts where Qt puts
// it.
struct FileDialogFolders {
    std::function<std::filesystem::path()> start;
    std::function<void(const std::filesystem::path&)> chosen;
};
void setFileDialogFolders(FileDialogFolders folders);
// Points `dialog` at the start folder and reports the file chosen in it.
void placeFileDialog(QFileDialog& dialog);

// A save dialog over `window`: `chosen` gets the picked path, `finished` runs when the dialog
// closes either way (after `chosen`). The dialog deletes itself on close.
QFileDialog* openSaveFileDialog(QWidget* window, const FileDialogOptions& options,
                                std::function<void(const QString&)> chosen,
                                std::function<void()> finished = {});
// An open dialog for one existing file.
QFileDialog* openExistingFileDialog(QWidget* window, const FileDialogOptions& options,
                                    std::function<void(const QString&)> chosen);

}  // namespace pelkor
