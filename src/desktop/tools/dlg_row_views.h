// dlg_row_views.h - The tool dialogs' rows: a number with a stepper, a slider with its value,
// a segmented choice, a labelled switch, and Cancel/OK.
#pragma once

#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/model/tools/dlg_rows.h"

class QButtonGroup;
class QDialog;
class QLabel;
class QPushButton;
class QSlider;

namespace pelkor {

class Executor;
class LinuxSwitch;
class MacNumSpin;

// The value lives with the owner: `get` reads it, `set` writes it.
struct DlgBinding {
    std::function<double()> get;
    std::function<void(double)> set;
};

// Label (170 pt), number field (100 pt, locale decimals, no grouping), stepper, suffix. A typed
// number is written as typed; Return clamps it into the range. The stepper stays inside it.
class DlgNum : public QWidget {
  public:
    struct Format {
        QString label;
        DlgRange range;
        double step = 1;
        int digits = 0;
        QString suffix;
    };
    DlgNum(Format format, DlgBinding value, Executor& executor, QWidget* parent = nullptr);

    // Shows the owner's value unless the field is being typed in.
    void refresh();
    QLineEdit* field() const { return field_; }
    MacNumSpin* stepper() const { return stepper_; }
    std::function<void()> onChange;

  private:
    void typed(const QString& text);
    void returned();
    void stepped(double delta);
    void changed();

    Format format_;
    DlgBinding value_;
    QLineEdit* field_;
    MacNumSpin* stepper_;
};

// Label (130 pt), slider over the range (1000 positions), the value as "%.Nf" (52 pt).
class DlgSlider : public QWidget {
  public:
    DlgSlider(QString label, DlgRange range, int digits, DlgBinding value,
              QWidget* parent = nullptr);

    void refresh();
    QSlider* slider() const { return slider_; }
    QLabel* valueLabel() const { return shown_; }
    std::function<void()> onChange;

  private:
    DlgRange range_;
    int digits_;
    DlgBinding value_;
    QSlider* slider_;
    QLabel* shown_;
};

// Exclusive buttons side by side; a click reports the item's index.
class DlgSegments : public QWidget {
  public:
    DlgSegments(const QStringList& titles, int selected, QWidget* parent = nullptr);

    void setSelected(int index);
    int selected() const;
    QPushButton* button(int index) const;
    std::function<void(int)> onPick;

  private:
    QButtonGroup* group_;
};

// A label before a switch; the owner holds the value.
class DlgSwitch : public QWidget {
  public:
    DlgSwitch(const QString& label, bool on, double fontScale, QWidget* parent = nullptr);

    void setOn(bool on);
    LinuxSwitch* toggle() const { return switch_; }
    std::function<void(bool)> onToggle;

  private:
    LinuxSwitch* switch_;
};

// [extra] … Cancel (Escape closes the dialog) and the default OK (Return runs it).
class DlgButtons : public QWidget {
  public:
    DlgButtons(const QString& cancelTitle, const QString& okTitle, std::function<void()> ok,
               QWidget* parent = nullptr);
    // The optional button before the space.
    QPushButton* addExtra(const QString& title, std::function<void()> action);

    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    std::function<void()> onCancel;

  private:
    QPushButton* cancel_;
    QPushButton* ok_;
};

// A row of a leading label `labelWidth` wide and the control, which takes the rest.
QWidget* dlgLabelledRow(const QString& label, int labelWidth, QWidget* control, QWidget* parent);
// A bold centred dialog title and a secondary note, both scaled.
QLabel* dlgTitle(const QString& text, double fontScale, QWidget* parent);
QLabel* dlgNote(const QString& text, double fontScale, QWidget* parent);

}  // namespace pelkor
