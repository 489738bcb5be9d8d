// file_dialogs.h - The program's file dialogs. The window-modal ones of the desktop screens are
// shown with open(), so the event loop keeps running and a test can find the dialog and answer
// it.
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

// Every file dialog of the program is made here: Qt's own dialog, kept off the key-value
// store's files (store_file_screen.h), never the desktop's, which would run in this process and
// read each file it lists to tell its type.
QFileDialog* newFileDialog(QWidget* parent);
// Modal dialogs that answer the path chosen, empty when cancelled: one for an existing file
// that `nameFilter` shows, one for a file to write, suggesting `name`.
QString chooseFileToOpen(QWidget* parent, const QString& nameFilter);
QString chooseFileToSave(QWidget* parent, const QString& name);

// A save dialog over `window`: `chosen` gets the picked path, `finished` runs when the dialog
// closes either way (after `chosen`). The dialog deletes itself on close.
QFileDialog* openSaveFileDialog(QWidget* window, const FileDialogOptions& options,
                                std::function<void(const QString&)> chosen,
                                std::function<void()> finished = {});
// An open dialog for one existing file.
QFileDialog* openExistingFileDialog(QWidget* window, const FileDialogOptions& options,
                                    std::function<void(const QString&)> chosen);

}  // namespace pelkor
