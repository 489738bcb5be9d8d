// eraser_bar.h - The eraser's size bar, floating at the top of the editor canvas.
#pragma once

#include <QWidget>

#include "phone/model/editor/editor_model.h"

class QLabel;
class QSlider;

namespace pelkor {

// An eraser symbol, "Eraser 3 mm" and a slider from 1 to 10 mm that writes the setting at
// once. Shown only while the eraser tool is on; `sync` follows the editor.
class EraserBar : public QWidget {
  public:
    EraserBar(EditorModel& editor, QWidget* parent);

    void sync();
    QSlider* slider() const { return slider_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    EditorModel& editor_;
    QLabel* label_ = nullptr;
    QSlider* slider_ = nullptr;
};

}  // namespace pelkor
