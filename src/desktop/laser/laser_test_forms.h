// laser_test_forms.h - The material-test and line-interval-test forms of the laser tool sheet,
// each with its live preview card.
#pragma once

#include <QWidget>

#include "desktop/laser/laser_form_kit.h"

class QVBoxLayout;

namespace pelkor {

class DlgSegments;
class LaserTestPreviewCard;
class LBSwitch;

// What both test forms end with: the Add Labels switch and the preview of the pattern that Add
// to Canvas would add, redrawn on every change.
class TestPatternForm : public QWidget {
  public:
    LaserTestPreviewCard* preview() const { return preview_; }
    LBSwitch* labels() const { return labels_; }

  protected:
    TestPatternForm(LaserFormParts parts, QWidget* parent);
    // The switch on `labelsField` at the end of `column`, the preview card under `stack`.
    void finish(QVBoxLayout* stack, QVBoxLayout* column, bool& labelsField);
    void changed();

    LaserFormParts parts_;

  private:
    LaserTestPreviewCard* preview_ = nullptr;
    LBSwitch* labels_ = nullptr;
};

// Speed across columns, power down rows, the cell shape; writes the sheet's `mat`.
class MaterialTestForm : public TestPatternForm {
  public:
    MaterialTestForm(LaserFormParts parts, QWidget* parent = nullptr);
    DlgSegments* mode() const { return mode_; }

  private:
    DlgSegments* mode_;
};

// Swatches of rising line interval at one speed and power; writes the sheet's `itv`.
class IntervalTestForm : public TestPatternForm {
  public:
    IntervalTestForm(LaserFormParts parts, QWidget* parent = nullptr);
};

}  // namespace pelkor
