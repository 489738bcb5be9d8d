// laser_test_preview_card.h - The preview card of a generated test pattern, painted from the
// items of the preview model.
#pragma once

#include <QWidget>

#include "gcode/emit/laser_tools_gen.h"

namespace pelkor {

// 190 points high, as wide as the form.
class LaserTestPreviewCard : public QWidget {
  public:
    explicit LaserTestPreviewCard(QWidget* parent = nullptr);

    void setDesign(LaserToolsGen::TestDesign design);
    const LaserToolsGen::TestDesign& design() const { return design_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    LaserToolsGen::TestDesign design_;
};

}  // namespace pelkor
