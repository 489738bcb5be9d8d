// editor_dialogs.h - The editor's code sheet (QR or Code 128 and its text) and its text
// dialog, both window-modal; what they type goes straight into the model.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace pelkor {

class EditorModel;

class CodesSheet : public QDialog {
  public:
    CodesSheet(EditorModel& model, QWidget* parent);
    QLineEdit* textField() const { return text_; }

  private:
    EditorModel& model_;
    QPushButton* qr_ = nullptr;
    QPushButton* bar_ = nullptr;
    QLineEdit* text_ = nullptr;
};

class TextDialog : public QDialog {
  public:
    TextDialog(EditorModel& model, QWidget* parent);
    QLineEdit* textField() const { return text_; }

  private:
    EditorModel& model_;
    QLineEdit* text_ = nullptr;
};

}  // namespace pelkor
