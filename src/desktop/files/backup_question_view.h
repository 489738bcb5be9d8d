// backup_question_view.h - The question before a picked backup replaces the whole library and
// settings, over the main window (the desktop's and the phone-style importers alike).
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include "platform/signal.h"

class QWidget;

namespace pelkor {

class AppStore;

// Follows the store's question (backupQuestion): shown while a backup waits for an answer,
// and the answer goes back to the store. Holds no state of its own; lives with the window.
class BackupQuestionView : public QObject {
    Q_OBJECT

  public:
    BackupQuestionView(AppStore& store, QWidget& window);
    ~BackupQuestionView() override;

    QMessageBox* question() const { return question_; }

  private:
    void sync();

    AppStore& store_;
    QWidget& window_;
    Connection storeConnection_;
    QPointer<QMessageBox> question_;
};

}  // namespace pelkor
