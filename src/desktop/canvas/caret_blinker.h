// caret_blinker.h - The blink of the canvas text editor's caret: a timer that runs only while a
// text is open for editing and repaints only the caret's box.
#pragma once

#include <QElapsedTimer>
#include <QTimer>

class QWidget;

namespace pelkor {

class CanvasTextEntry;

class CaretBlinker {
  public:
    // Both outlive it.
    CaretBlinker(QWidget& canvas, CanvasTextEntry& entries);

    // Shows the caret now and blinks on from here (an edit began, a key, a click).
    void restart();
    bool shown() const;
    bool running() const { return ticker_.isActive(); }

  private:
    void tick();
    void repaintCaret();

    QWidget& canvas_;
    CanvasTextEntry& entries_;
    QElapsedTimer since_;
    QTimer ticker_;
};

}  // namespace pelkor
