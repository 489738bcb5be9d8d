// qt_dialog_window.h - A real window as the dialog rules see it.
#pragma once

#include <QPointer>
#include <QWidget>

#include "desktop/model/dialogs/dialog_frames.h"

namespace pelkor {

// Sizes are the window's own (without the frame), origins the frame's. Harmless once the window
// is gone. Where the display server does not let programs move windows, its placement stands.
class QtDialogWindow final : public DialogWindowPort {
  public:
    explicit QtDialogWindow(QWidget& window) : window_(&window) {}

    bool isOpen() const override;
    Rect frame() const override;
    Rect screenArea() const override;
    WindowSize contentSize() const override;
    WindowSize minimumSize() const override;
    void setMinimumSize(WindowSize size) override;
    void setMaximumSize(WindowSize size) override;
    void moveTo(Point origin) override;

  private:
    QPointer<QWidget> window_;
};

// The bounds of the screen a window is on (the primary one when it has none yet).
Rect screenAreaOf(const QWidget& window);
Rect frameOf(const QWidget& window);

}  // namespace pelkor
