// home_sheets_view.h - The Home tab's sheets as window-modal dialogs: project create and edit,
// the category manager, move to category and the messages.
#pragma once

#include <QDialog>

#include "phone/model/home/home_model.h"
#include "platform/signal.h"

class QGridLayout;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QVBoxLayout;

namespace pelkor {

// A sheet's frame: the cancellation button, the centred title and the confirmation button in a
// bar over the body. Either button may be null.
class HomeSheet : public QDialog {
  public:
    HomeSheet(QWidget* parent, const QString& title);

    QVBoxLayout* body() const { return body_; }
    QPushButton* leftButton() const { return left_; }
    QPushButton* rightButton() const { return right_; }
    void setLeftButton(const QString& text);
    void setRightButton(const QString& text, bool strong);

  private:
    QVBoxLayout* body_;
    QPushButton* left_ = nullptr;
    QPushButton* right_ = nullptr;
    QGridLayout* bar_;
};

// The create sheet (no project) or the edit sheet of the model's `editing` project.
class ProjectSheetDialog : public HomeSheet {
  public:
    ProjectSheetDialog(HomeModel& model, bool create, QWidget* parent);

    QLineEdit* nameField() const { return name_; }
    // The category rows, by category id.
    QPushButton* categoryRow(const std::string& id) const;

  private:
    void sync();
    ProjectSheet& sheet() const;

    HomeModel& model_;
    bool create_;
    QLineEdit* name_;
    std::vector<std::pair<std::string, QPushButton*>> rows_;
};

// Lists every category with its count, edits one in place, adds and deletes.
class CategoryManagerDialog : public HomeSheet {
  public:
    CategoryManagerDialog(HomeModel& model, QWidget* parent);

    // The delete question while one is open.
    QMessageBox* deleteQuestion() const { return question_; }

  private:
    void rebuild();

    HomeModel& model_;
    QWidget* list_;
    QLineEdit* draftName_;
    QPushButton* add_;
    QMessageBox* question_ = nullptr;
    Connection storeConnection_;
};

// Puts the model's `moving` project into another category with one click.
class MoveSheetDialog : public HomeSheet {
  public:
    MoveSheetDialog(HomeModel& model, QWidget* parent);

  private:
    HomeModel& model_;
};

// The in-app messages, marked read one by one or all at once.
class MessagesDialog : public HomeSheet {
  public:
    MessagesDialog(AppStore& store, QWidget* parent);

  private:
    void rebuild();

    AppStore& store_;
    QWidget* list_;
    Connection storeConnection_;
};

}  // namespace pelkor
