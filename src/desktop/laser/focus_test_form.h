// focus_test_form.h - The focus-test form of the laser tool sheet: Z steps or a ramp.
#pragma once

#include <QWidget>

#include "desktop/laser/laser_form_kit.h"

class QLabel;

namespace pelkor {

class DlgSegments;

// Writes the sheet's `foc`; the rows of the method not chosen keep their values while hidden.
class FocusTestForm : public QWidget {
  public:
    FocusTestForm(LaserFormParts parts, QWidget* parent = nullptr);
    DlgSegments* method() const { return method_; }
    QWidget* zRows() const { return zRows_; }
    QWidget* rampRows() const { return rampRows_; }
    QLabel* heightsLine() const { return heights_; }

  private:
    void changed();

    LaserFormParts parts_;
    DlgSegments* method_;
    QWidget* zRows_;
    QWidget* rampRows_;
    QLabel* heights_;
};

}  // namespace pelkor
