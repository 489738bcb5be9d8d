// house_text.h - A one-line label of the house controls, coloured by its enabled state.
#pragma once

#include <QLabel>

namespace pelkor {

// The family's text: 13 px, one line, primary when enabled, secondary at 0.75 when not.
class HouseText : public QLabel {
  public:
    explicit HouseText(const QString& text = {}, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace pelkor
