// mac_file_host.cpp - The document controller's dialogs, title and drop target on the window.
#include "desktop/files/mac_file_host.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <filesystem>

#include "app/files/project_file.h"
#include "desktop/files/file_dialogs.h"
#include "desktop/model/files/mac_file.h"
#include "desktop/style/keys_pressed_while_shown.h"
#include "desktop/style/message_box_paths.h"
#include "desktop/style/message_box_title.h"
#include "desktop/style/ui_text.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

namespace {

QString fromStd(const std::string& text) {
    return QString::fromStdString(text);
}

const QString kProjectPattern = QStringLiteral("*.pelkor");

}  // namespace

// The signal is connected before watchStore, so a change raised from there already reaches sync().
// The last sync() shows what the controller holds from before, which no signal would announce.
MacFileHost::MacFileHost(MacFile& file, AppStore& store, QMainWindow& window)
    : QObject(&window), file_(file), store_(store), window_(window) {
    window_.setAcceptDrops(true);
    window_.installEventFilter(this);
    fileConnection_ = file_.changed().connect([this] { sync(); });
    file_.watchStore(store_);
    sync();
}

MacFileHost::~MacFileHost() {
    // Members go in reverse order, the dialog pointers before the connection. Cutting the signal
    // here keeps sync() from running on pointers already destroyed.
    fileConnection_.reset();
}

std::optional<QString> MacFileHost::droppedProjectFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) {
        return std::nullopt;
    }
    for (const QUrl& url : data->urls()) {
        // suffix() is the part after the last dot, so plan.v2.pelkor matches and plan.pelkor.zip
        // does not. Remote URLs are passed over, as they have no local path to open.
        if (url.isLocalFile() &&
            QFileInfo(url.toLocalFile())
                    .suffix()
                    .compare(QStringLiteral("pelkor"), Qt::CaseInsensitive) == 0) {
            return url.toLocalFile();
        }
    }
    return std::nullopt;
}

// Returning true ends the event here, so the window's own drag and drop handlers do not see it,
// whether the drop was taken or refused. Events of other types go on unchanged.
bool MacFileHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                // Drag-enter and drag-move events both derive from QDropEvent in Qt, so one cast
                // serves the two cases.
                auto* drag = static_cast<QDropEvent*>(event);
                if (droppedProjectFile(drag->mimeData())) {
                    // Qt delivers the drop only if the drag was accepted, so the same test runs
                    // here and again at the drop.
                    drag->acceptProposedAction();
                } else {
                    drag->ignore();
                }
                return true;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                if (std::optional<QString> path = droppedProjectFile(drop->mimeData())) {
                    drop->acceptProposedAction();
                    // A dropped file is the file itself: the question when needed, then opening
                    // with a link.
                    file_.openURL(path->toStdString());
                } else {
                    drop->ignore();
                }
                return true;
            }
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Runs on every change of the controller and can be repeated freely. Each step compares a flag
// with its QPointer: flag off and box there closes it, flag on and no box makes one, and otherwise
// the box stays, at most with its texts renewed. An answer given in a box may change the
// controller and so come back here.
void MacFileHost::sync() {
    const QString title =
        file_.title().empty() ? QStringLiteral("PELKOR Studio") : fromStd(file_.title());
    if (window_.windowTitle() != title) {
        window_.setWindowTitle(title);
    }
    syncOpenDialog();
    syncSaveDialog();
    syncQuestion();
    syncProblem();
    syncJobQuit();
    syncStateQuit();
}

void MacFileHost::syncOpenDialog() {
    if (!file_.showOpen()) {
        if (openDialog_) {
            // Closing emits finished as a cancel does, so the handler below runs too and merely
            // clears a flag that is already off.
            openDialog_->close();
        }
        return;
    }
    if (openDialog_) {
        return;
    }
    // The QPointer turns null when the dialog deletes itself, which is what lets a later request
    // build a new one.
    openDialog_ = newFileDialog(&window_);
    openDialog_->setAttribute(Qt::WA_DeleteOnClose);
    openDialog_->setAcceptMode(QFileDialog::AcceptOpen);
    openDialog_->setFileMode(QFileDialog::ExistingFile);
    // Without parentheses Qt takes the whole string as patterns split at spaces, so one filter
    // shows both *.pelkor and *.json. Saving offers the first alone.
    openDialog_->setNameFilter(kProjectPattern + QStringLiteral(" *.json"));
    placeFileDialog(*openDialog_);
    connect(openDialog_, &QFileDialog::fileSelected, this, [this](const QString& path) {
        // The question was asked before the dialog opened.
        file_.openFile(path.toStdString(), true);
    });
    // Runs after a choice and after a cancel alike. If the flag stayed on, the next sync() would
    // find no dialog and open it again.
    connect(openDialog_, &QFileDialog::finished, this, [this] { file_.setShowOpen(false); });
    openDialog_->open();
}

void MacFileHost::syncSaveDialog() {
    if (!file_.showSave()) {
        if (saveDialog_) {
            saveDialog_->close();
        }
        return;
    }
    if (saveDialog_) {
        return;
    }
    saveDialog_ = newFileDialog(&window_);
    saveDialog_->setAttribute(Qt::WA_DeleteOnClose);
    saveDialog_->setAcceptMode(QFileDialog::AcceptSave);
    saveDialog_->setNameFilter(kProjectPattern);
    // Added by Qt to a name typed without a suffix. The length is passed along, so the constant
    // need not end in a null character.
    saveDialog_->setDefaultSuffix(QString::fromUtf8(
        PKProjectFile::kExtension.data(), static_cast<int>(PKProjectFile::kExtension.size())));
    // The folder comes from the controller and not from placeFileDialog, so the installed folder
    // rule plays no part in this dialog. An empty folder leaves Qt's choice.
    const std::filesystem::path folder = file_.saveFolder();
    if (!folder.empty()) {
        saveDialog_->setDirectory(QString::fromStdString(folder.string()));
    }
    saveDialog_->selectFile(fromStd(file_.saveName()));
    // finished comes after a choice as well as after a cancel, and the flag tells them apart: a
    // pick leads to exportTo alone, a cancel to the empty result alone. It is shared because both
    // handlers need the same value after this function has returned.
    auto chosen = std::make_shared<bool>(false);
    connect(saveDialog_, &QFileDialog::fileSelected, this, [this, chosen](const QString& path) {
        *chosen = true;
        file_.exportTo(path.toStdString());
    });
    connect(saveDialog_, &QFileDialog::finished, this, [this, chosen] {
        if (!*chosen) {
            file_.handleExportResult({});  // the user's cancel
        }
    });
    saveDialog_->open();
}

void MacFileHost::syncQuestion() {
    if (!file_.askShown()) {
        if (question_) {
            question_->close();
        }
        return;
    }
    if (question_) {
        // The box follows the controller while it is open: both texts are renewed here, whereas
        // the other boxes keep the texts they were made with.
        question_->setText(fromStd(file_.savePromptMessage()));
        question_->setInformativeText(fromStd(file_.savePromptDetail()));
        return;
    }
    question_ = new QMessageBox(&window_);
    question_->setAttribute(Qt::WA_DeleteOnClose);
    question_->setIcon(QMessageBox::Warning);
    question_->setText(fromStd(file_.savePromptMessage()));
    question_->setInformativeText(fromStd(file_.savePromptDetail()));
    // The button pointers are kept because the answer is found by comparing them; the labels
    // change with the language.
    QPushButton* save =
        question_->addButton(macTextFor(store_, "保存", "Save"), QMessageBox::AcceptRole);
    QPushButton* dontSave = question_->addButton(macTextFor(store_, "不保存", "Don't Save"),
                                                 QMessageBox::DestructiveRole);
    QPushButton* cancel =
        question_->addButton(fromStd(macWorkspaceText("cancel")), QMessageBox::RejectRole);
    question_->setDefaultButton(save);
    // Escape and closing the box count as Cancel, while Return saves.
    question_->setEscapeButton(cancel);
    keepTitleWhole(*question_);
    // The box closes itself first on any button; its answer is taken when it has closed.
    connect(question_, &QMessageBox::finished, this,
            [this, box = question_.data(), save, dontSave] {
                // When the controller withdraws the question, syncQuestion closes the box and
                // finished is emitted as well. Nothing is being asked any more, so no answer is
                // sent.
                if (!file_.askShown()) {
                    return;
                }
                QAbstractButton* clicked = box->clickedButton();
                if (clicked == save) {
                    file_.saveFromPrompt(true);
                } else if (clicked == dontSave) {
                    file_.saveFromPrompt(false);
                } else {
                    // Also taken when no button was clicked: leaving the box without a choice
                    // neither saves nor drops the changes.
                    file_.cancelAsk();
                }
            });
    takeOnlyKeysPressedWhileShown(*question_);
    question_->open();
}

void MacFileHost::syncProblem() {
    if (!file_.problemShown()) {
        if (problem_) {
            problem_->close();
        }
        return;
    }
    if (problem_) {
        return;
    }
    // The alert can be asked for with no problem set; it then shows empty texts and the warning
    // icon, and nothing is read from the empty optional.
    const std::optional<MacFile::Problem>& problem = file_.problem();
    problem_ = new QMessageBox(
        problem && problem->goodNews ? QMessageBox::Information : QMessageBox::Warning,
        problem ? fromStd(problem->title) : QString(),
        problem ? fromStd(problem->message) : QString(), QMessageBox::Ok, &window_);
    problem_->setAttribute(Qt::WA_DeleteOnClose);
    // The title bar does not show a sheet's title on every desktop: the text carries it too.
    problem_->setText(problem ? fromStd(problem->title) : QString());
    problem_->setInformativeText(problem ? fromStd(problem->message) : QString());
    // button() finds the button because Ok was given to the constructor; only its label is
    // replaced.
    problem_->button(QMessageBox::Ok)->setText(macTextFor(store_, "好", "OK"));
    keepTitleWhole(*problem_);
    // However the alert closes, it counts as read, so no button is looked at. This clears the
    // request, and a later problem gets a new alert.
    connect(problem_, &QMessageBox::finished, this, [this] { file_.closeProblem(); });
    takeOnlyKeysPressedWhileShown(*problem_);
    problem_->open();
}

void MacFileHost::syncJobQuit() {
    if (!file_.jobQuitShown()) {
        if (jobQuit_) {
            jobQuit_->close();
        }
        return;
    }
    if (jobQuit_) {
        return;
    }
    jobQuit_ = new QMessageBox(&window_);
    jobQuit_->setObjectName(QStringLiteral("jobQuitQuestion"));
    jobQuit_->setAttribute(Qt::WA_DeleteOnClose);
    jobQuit_->setIcon(QMessageBox::Warning);
    jobQuit_->setText(fromStd(MacFile::jobQuitMessage()));
    jobQuit_->setInformativeText(fromStd(MacFile::jobQuitDetail()));
    QPushButton* stop =
        jobQuit_->addButton(fromStd(MacFile::jobQuitButton()), QMessageBox::DestructiveRole);
    QPushButton* cancel =
        jobQuit_->addButton(fromStd(macWorkspaceText("cancel")), QMessageBox::RejectRole);
    // Return keeps the job running: stopping it takes a deliberate click.
    jobQuit_->setDefaultButton(cancel);
    jobQuit_->setEscapeButton(cancel);
    keepTitleWhole(*jobQuit_);
    connect(jobQuit_, &QMessageBox::finished, this, [this, box = jobQuit_.data(), stop] {
        // Same guard as in syncQuestion: a box closed because the controller withdrew the question
        // gives no answer. Otherwise anything but a click on the stop button answers false.
        if (file_.jobQuitShown()) {
            file_.answerJobQuit(box->clickedButton() == stop);
        }
    });
    takeOnlyKeysPressedWhileShown(*jobQuit_);
    jobQuit_->open();
}

void MacFileHost::syncStateQuit() {
    if (!file_.stateQuitShown()) {
        if (stateQuit_) {
            stateQuit_->close();
        }
        return;
    }
    if (stateQuit_) {
        return;
    }
    stateQuit_ = new QMessageBox(&window_);
    stateQuit_->setObjectName(QStringLiteral("stateQuitQuestion"));
    stateQuit_->setAttribute(Qt::WA_DeleteOnClose);
    stateQuit_->setIcon(QMessageBox::Warning);
    stateQuit_->setText(fromStd(file_.stateQuitMessage()));
    stateQuit_->setInformativeText(fromStd(file_.stateQuitDetail()));
    QPushButton* keep =
        stateQuit_->addButton(fromStd(MacFile::stateQuitKeepButton()), QMessageBox::AcceptRole);
    QPushButton* discard = stateQuit_->addButton(fromStd(MacFile::stateQuitDiscardButton()),
                                                 QMessageBox::DestructiveRole);
    QPushButton* cancel =
        stateQuit_->addButton(fromStd(macWorkspaceText("cancel")), QMessageBox::RejectRole);
    // Return keeps the state; dropping it takes a deliberate click.
    stateQuit_->setDefaultButton(keep);
    // Return and Escape differ here: Return keeps the state, Escape cancels.
    stateQuit_->setEscapeButton(cancel);
    keepTitleWhole(*stateQuit_);
    keepPathsWhole(*stateQuit_);
    connect(stateQuit_, &QMessageBox::finished, this,
            [this, box = stateQuit_.data(), keep, discard] {
                if (!file_.stateQuitShown()) {
                    return;
                }
                const QAbstractButton* clicked = box->clickedButton();
                // Discard is answered only for a click on its own button. A box closed in another
                // way, even with no clicked button, falls through to Cancel.
                file_.answerStateQuit(clicked == keep      ? MacFile::StateQuitAnswer::Keep
                                      : clicked == discard ? MacFile::StateQuitAnswer::Discard
                                                           : MacFile::StateQuitAnswer::Cancel);
            });
    takeOnlyKeysPressedWhileShown(*stateQuit_);
    stateQuit_->open();
}

}  // namespace pelkor
