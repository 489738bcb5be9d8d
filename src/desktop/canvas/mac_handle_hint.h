// mac_handle_hint.h - The animated hint over the canvas while the pointer rests on a handle.
#pragma once

#include <QWidget>

#include <QRect>
#include <optional>

#include "desktop/model/select/frame_drawing.h"
#include "platform/executor.h"
#include "platform/signal.h"

namespace pelkor {

class MacCanvas;
class MacWS;

// A transparent layer over its parent (the canvas) that takes no input. While the workspace has
// a hovered handle it redraws the hint's box about 60 times a second on the executor's timer;
// otherwise its timer stays off.
class MacHandleHint : public QWidget {
  public:
    static constexpr Millis kFrameInterval{16};

    MacHandleHint(MacWS& ws, Executor& executor, QWidget* parent);
    ~MacHandleHint() override;

    // Whether the frame timer is running.
    bool animating() const { return animating_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void sync();
    void tick();
    // The hint at this moment, and the repaint of its old and new boxes.
    void repaintHint();

    MacWS& ws_;
    Executor& executor_;
    TimerHandle timer_;
    bool animating_ = false;
    std::optional<OverlayDrawing> hint_;
    QRect shown_;  // the box of the hint last drawn
    Connection wsConnection_;
};

// Has the canvas draw the selection's transform frame and puts the hint layer over it.
MacHandleHint* showTransformFrame(MacCanvas& canvas, MacWS& ws, Executor& executor);

}  // namespace pelkor
