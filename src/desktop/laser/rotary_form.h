// rotary_form.h - The rotary set-up form of the laser tool sheet, with its live figures.
#pragma once

#include <QWidget>

#include "desktop/laser/laser_form_kit.h"

class QLabel;

namespace pelkor {

class DlgSegments;
class LBSwitch;

// Edits the sheet's copy of the rotary set-up; only the sheet's OK stores it.
class RotaryForm : public QWidget {
  public:
    RotaryForm(LaserFormParts parts, QWidget* parent = nullptr);
    LBSwitch* enable() const { return enable_; }
    DlgSegments* type() const { return type_; }
    QWidget* rollerRow() const { return roller_; }
    LBSwitch* mirror() const { return mirror_; }
    QLabel* infoLine() const { return info_; }

  private:
    void changed();

    LaserFormParts parts_;
    LBSwitch* enable_;
    DlgSegments* type_;
    QWidget* roller_;
    LBSwitch* mirror_;
    QLabel* info_;
};

}  // namespace pelkor
