// laser_test_forms.h - The material-test and line-interval-test forms of the laser tool sheet,
// each with its live preview card.
#pragma once

#include <QWidget>

#include "desktop/laser/laser_form_parts.h"

namespace pelkor {

class LaserTestPreviewCard;
class LBSwitch;
class DlgSegments;

// Speed across columns, power down rows, the cell shape; writes the sheet's `mat`.
class MaterialTestForm : public QWidget {
  public:
    MaterialTestForm(LaserFormParts parts, QWidget* parent = nullptr);
    LaserTestPreviewCard* preview() const { return preview_; }
    DlgSegments* mode() const { return mode_; }
    LBSwitch* labels() const { return labels_; }

  private:
    void changed();

    LaserFormParts parts_;
    LaserTestPreviewCard* preview_;
    DlgSegments* mode_;
    LBSwitch* labels_;
};

// Swatches of rising line interval at one speed and power; writes the sheet's `itv`.
class IntervalTestForm : public QWidget {
  public:
    IntervalTestForm(LaserFormParts parts, QWidget* parent = nullptr);
    LaserTestPreviewCard* preview() const { return preview_; }

  private:
    void changed();

    LaserFormParts parts_;
    LaserTestPreviewCard* preview_;
    LBSwitch* labels_;
};

}  // namespace pelkor
