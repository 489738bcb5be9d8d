// opt_sheet_view.h - The cut-order options sheet: ten switches and the cut direction on a draft
// that OK writes back and Cancel drops.
#pragma once

#include <QDialog>
#include <array>

#include "desktop/model/job/opt_sheet.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace pelkor {

class LinuxSwitch;
class MacOptimize;

class MacOptSheet : public QDialog {
  public:
    // The switches in the order of the rows.
    enum Row { Bi, Layer, Group, Inner, Travel, Turns, Start, Corner, Overlap, kRows };

    MacOptSheet(MacOptimize& options, double fontScale, QWidget* parent = nullptr);

    const OptSheetModel& model() const { return model_; }
    LinuxSwitch* rowSwitch(Row row) const { return switches_.at(row); }
    QComboBox* directionPicker() const { return direction_; }
    QLabel* directionNote() const { return note_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

  private:
    void refresh();

    MacOptimize& options_;
    OptSheetModel model_;
    std::array<LinuxSwitch*, kRows> switches_{};
    QComboBox* direction_ = nullptr;
    QLabel* note_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace pelkor
