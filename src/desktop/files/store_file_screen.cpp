// store_file_screen.cpp - Keeps a file dialog off the key-value store's own files.
#include "desktop/files/store_file_screen.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMimeDatabase>
#include <QSortFilterProxyModel>

#include "platform/store_file_guard.h"

namespace pelkor {
namespace {

bool isStoreFileInfo(const QFileInfo& info) {
    return !info.isDir() && isStoreFile(info.absoluteFilePath().toStdString());
}

// Qt tells a file's type by reading its first bytes when its name does not say it; for the
// store's files the name alone answers.
class StoreSafeIcons final : public QFileIconProvider {
  public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override {
        return isStoreFileInfo(info) ? icon(QAbstractFileIconProvider::File)
                                     : QFileIconProvider::icon(info);
    }
    QString type(const QFileInfo& info) const override {
        if (!isStoreFileInfo(info)) {
            return QFileIconProvider::type(info);
        }
        const QMimeType mime = mimes_.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

  private:
    QMimeDatabase mimes_;
};

// The list and the file name's completer show no store file, so that none is picked by
// accident.
class StoreFilesHidden final : public QSortFilterProxyModel {
  public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

  protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files == nullptr) {
            return true;
        }
        const QModelIndex index = files->index(row, 0, parent);
        return files->isDir(index) || !isStoreFile(files->filePath(index).toStdString());
    }
};

// One for every dialog, never deleted: a dialog's model keeps a pointer to it.
QAbstractFileIconProvider& storeSafeIcons() {
    static auto* icons = new StoreSafeIcons;
    return *icons;
}

}  // namespace

void keepOffStoreFiles(QFileDialog& dialog) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&storeSafeIcons());
    dialog.setProxyModel(new StoreFilesHidden(&dialog));
}

}  // namespace pelkor
