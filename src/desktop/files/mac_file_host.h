// mac_file_host.h - The document controller's presence on the main window: the open and save
// dialogs, the save-changes question, the problem alert, the window title and the drop target.
#pragma once

#include <QFileDialog>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

#include "platform/signal.h"

class QMainWindow;
class QMimeData;

namespace pelkor {

class AppStore;
class MacFile;

// Holds no state of its own: every dialog follows a field of the controller, and every answer
// calls the controller. Lives as long as the window.
class MacFileHost : public QObject {
    Q_OBJECT

  public:
    MacFileHost(MacFile& file, AppStore& store, QMainWindow& window);
    ~MacFileHost() override;

    // The first local ".pelkor" file among the dropped items; none refuses the drop.
    static std::optional<QString> droppedProjectFile(const QMimeData* data);

    QFileDialog* openDialog() const { return openDialog_; }
    QFileDialog* saveDialog() const { return saveDialog_; }
    QMessageBox* question() const { return question_; }
    QMessageBox* problemAlert() const { return problem_; }
    QMessageBox* jobQuitQuestion() const { return jobQuit_; }
    QMessageBox* stateQuitQuestion() const { return stateQuit_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void sync();
    void syncOpenDialog();
    void syncSaveDialog();
    void syncQuestion();
    void syncProblem();
    void syncJobQuit();
    void syncStateQuit();

    MacFile& file_;
    AppStore& store_;
    QMainWindow& window_;
    Connection fileConnection_;
    QPointer<QFileDialog> openDialog_;
    QPointer<QFileDialog> saveDialog_;
    QPointer<QMessageBox> question_;
    QPointer<QMessageBox> problem_;
    QPointer<QMessageBox> jobQuit_;
    QPointer<QMessageBox> stateQuit_;
};

}  // namespace pelkor
