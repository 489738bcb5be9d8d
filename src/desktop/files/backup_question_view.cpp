// backup_question_view.cpp - The question before a picked backup replaces the whole library and
// settings, over the main window.
#include "desktop/files/backup_question_view.h"

#include <QPushButton>

#include "app/files/backup_question.h"
#include "app/store/app_store.h"
#include "desktop/style/keys_pressed_while_shown.h"
#include "desktop/style/message_box_title.h"

namespace pelkor {

namespace {

QString fromStd(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

BackupQuestionView::BackupQuestionView(AppStore& store, QWidget& window)
    : QObject(&window), store_(store), window_(window) {
    storeConnection_ = store_.changed().connect([this](StoreChange change) {
        if (touches(change, StoreChange::Question)) {
            sync();
        }
    });
    sync();
}

BackupQuestionView::~BackupQuestionView() {
    storeConnection_ = {};
}

void BackupQuestionView::sync() {
    const std::optional<BackupQuestion> asked = backupQuestion(store_);
    if (!asked) {
        if (question_) {
            question_->close();
        }
        return;
    }
    if (question_) {
        return;
    }
    question_ = new QMessageBox(&window_);
    question_->setObjectName(QStringLiteral("backupQuestion"));
    question_->setAttribute(Qt::WA_DeleteOnClose);
    question_->setWindowModality(Qt::WindowModal);
    question_->setIcon(QMessageBox::Warning);
    // The title bar does not show a sheet's title on every desktop: the text carries it.
    question_->setWindowTitle(fromStd(asked->title));
    question_->setText(fromStd(asked->title));
    question_->setInformativeText(fromStd(asked->message));
    QPushButton* replace =
        question_->addButton(fromStd(asked->replace), QMessageBox::DestructiveRole);
    replace->setObjectName(QStringLiteral("replaceWithBackup"));
    QPushButton* cancel = question_->addButton(fromStd(asked->cancel), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("keepLibrary"));
    question_->setDefaultButton(cancel);
    keepTitleWhole(*question_);
    connect(question_, &QMessageBox::finished, this, [this, box = question_.data(), replace] {
        // Closed by the window or Escape: nothing is replaced.
        store_.answerBackupToReplace(box->clickedButton() == replace);
    });
    takeOnlyKeysPressedWhileShown(*question_);
    question_->open();
}

}  // namespace pelkor
