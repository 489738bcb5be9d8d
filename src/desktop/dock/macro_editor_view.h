// macro_editor_view.h - The macro editor: a name and the G-code lines, saved into the list only
// on Save.
#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace pelkor {

class MacrosPanelModel;

// Edits the model's working copy; Save stores it and closes, Cancel, Escape and the window's
// close drop it.
class MacMacroEditor : public QDialog {
  public:
    MacMacroEditor(MacrosPanelModel& model, double fontScale, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return name_; }
    QPlainTextEdit* gcodeField() const { return gcode_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }

  private:
    MacrosPanelModel& model_;
    QLineEdit* name_ = nullptr;
    QPlainTextEdit* gcode_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace pelkor
